// The interchange record (import buffer, files, clipboard, capture).
#pragma once

#include <cstdint>

#include "interchange/recording_state.h"

namespace crv::interchange {

// A paste image already scaled and rotated, with the keys it was made with
// (CRV_FromClipboardIntoEX2 reuses it while the keys match, whatever the
// clipboard holds meanwhile).
struct ClipEX2Cache {
  uint8_t* pixels = nullptr;  // RGBA32, packed; x_NewCharUndoReduce
  int32_t width = 0;
  int32_t height = 0;
  int32_t size = 0;
  int32_t angle = 0;
  int32_t smooth = 0;
};

struct InterchangeState {
  // The import buffer: RGBA32, newRGBAWidth x newRGBAHeight, rows packed top
  // to bottom; null when empty. Allocated with x_NewCharUndoReduce.
  uint8_t* NewRGBA = nullptr;
  int32_t newRGBAWidth = 0;
  int32_t newRGBAHeight = 0;

  // AVI and GIF recording, PDF export.
  RecordingState recording;
  ClipEX2Cache clipEX2Cache;
};

}  // namespace crv::interchange
