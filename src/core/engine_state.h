// The one process-wide engine state: one plain record per subsystem, each
// owned by its subsystem. Reached only through Engine().
#pragma once

#include "brush/brush_state.h"
#include "compositing/compositing_state.h"
#include "core/core_state.h"
#include "display/display_state.h"
#include "history/history_state.h"
#include "host/host_state.h"
#include "interchange/interchange_state.h"
#include "mask/mask_state.h"
#include "processing/processing_state.h"
#include "scripting/scripting_state.h"

namespace crv {

struct EngineState {
  core::CoreState core;
  compositing::CompositingState compositing;
  brush::BrushState brush;
  history::HistoryState history;
  mask::MaskState mask;
  display::DisplayState display;
  processing::ProcessingState processing;
  scripting::ScriptingState scripting;
  interchange::InterchangeState interchange;
  host::HostState host;
};

EngineState& Engine();

}  // namespace crv

namespace crv::core {
using crv::Engine;
}
