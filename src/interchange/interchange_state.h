// The interchange record (import buffer, files, clipboard, capture).
#pragma once

#include <cstdint>

#include "interchange/recording_state.h"

namespace crv::interchange {

struct InterchangeState {
  // The import buffer: RGBA32, newRGBAWidth x newRGBAHeight, rows packed top
  // to bottom; null when empty. Allocated with x_NewCharUndoReduce.
  uint8_t* NewRGBA = nullptr;
  int32_t newRGBAWidth = 0;
  int32_t newRGBAHeight = 0;

  // AVI and GIF recording, PDF export.
  RecordingState recording;
};

}  // namespace crv::interchange
