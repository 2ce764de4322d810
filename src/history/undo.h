// Undo and redo of rectangles of one layer (and optionally of the mask).
#pragma once

#include <cstdint>

namespace crv::history {

struct ReduceResult {
  int32_t kilobytesFreed = 0;
  int32_t recordsFreed = 0;
};

void SaveUndoBuffer(bool savePixels, bool saveMask);
void SaveUndoBackBuffer(int32_t layer);
void Undo();
void Redo();
bool CanUndo();
bool CanRedo();
int32_t GetUndoCount();
void ClearUndo();
int32_t SetUndoLevels(int32_t n);
void SetUndoMB(int32_t megabytes);
// Frees the oldest records holding pixels until kb kilobytes were freed.
ReduceResult ReduceUndo(int32_t kb);
// Drops the redo records; returns how many held blocks.
int32_t RemoveAbandonedUndo();
void UndoBudget(bool excludeHistory);
void InvalidateDirtyUndoCanvas();
int32_t StartFade();

// Page lifecycle: frees every record and the back buffer.
void FreeAllRecords();
void FreeBackBuffer();
// Allocates the full-page back buffer for the current page (throws on failure).
void AllocateBackBuffer();

// Widens strokeDirtyRect to cover the inclusive rectangle.
void WidenDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ResetDirtyRect();

}  // namespace crv::history
