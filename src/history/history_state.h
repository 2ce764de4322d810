// The history record: undo entries, the back buffer and the memory budget.
#pragma once

#include <cstdint>

namespace crv::history {

constexpr int32_t kUndoEntries = 500;

// A saved rectangle; all four bounds inclusive.
struct UndoEntry {
  uint16_t* pixels = nullptr;  // RGBA64 block, width x height, packed rows
  uint16_t* mask = nullptr;    // G16 block of the same size
  uint8_t maskFlag = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct DirtyRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct HistoryState {
  UndoEntry undoEntries[kUndoEntries];
  int32_t undoLayers[kUndoEntries] = {};
  UndoEntry backBuffer;  // full-page pixels and mask
  int32_t undoLevels = 0;
  int32_t redoCount = 0;
  uint8_t undoPaused = 0;
  int32_t undoMemoryUsed = 0;  // kilobytes
  int32_t undoBudget = 0;      // kilobytes
  uint8_t undoBudgetAuto = 0;
  DirtyRect strokeDirtyRect;  // inclusive bounds
};

}  // namespace crv::history
