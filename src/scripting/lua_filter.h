// CRV_LuaFilterRun: one filter script over the processing buffers.
#pragma once

#include "scripting/filter_functions.h"

namespace crv::scripting {

// The caption of every script error the host is shown.
constexpr const char* kScriptErrorCaption = "Lua Script Error";

// Runs the script at path over IPLSrcBuffer32 / IPLDstBuffer32 and, when it
// finishes without error, loads the destination into the current layer
// through the selection. A script error (syntax, run time, or a bound: cancel,
// time budget, memory cap) becomes the last error "Lua Script Error: <text>"
// and goes to the host's message callback; the layer then keeps its pixels
// except what flush or merge already wrote, and the source buffer is not
// touched. The script runs on an engine thread while the caller waits.
// False when the script failed or could not run.
bool LuaFilterRun(const char* path, const FilterArgs& args);

// An Escape press, from any thread: is_escape answers 1 once, and a running
// script is cancelled after its grace time. While a script runs, presses of
// the key on the X display (when there is one) arrive here too.
void PressEscape();

// Host settings (values <= 0 restore the defaults).
void SetTimeBudget(int32_t milliseconds);
void SetMemoryLimit(int32_t megabytes);
// Test and benchmark hook: 0 the watchdog (the default), > 0 a permanent count
// hook polling every that many instructions, < 0 no bounds at all.
void SetHookInterval(int32_t instructions);

}  // namespace crv::scripting
