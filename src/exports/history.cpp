// Undo and redo.
#include "core/engine_state.h"
#include "corvane.h"
#include "exports/guard.h"
#include "history/undo.h"

using namespace crv;
using crv::exports::Guard;

extern "C" {

// Drives the undo history: saves states, steps back and forth, and sets or reports its limits.
// Calls that change the history mostly run inside Guard, while simple queries and the pause flag
// read or write the shared engine state directly.
void CRV_SaveUndoBuffer(int32_t savePixels, int32_t saveMask) {
  Guard("SaveUndoBuf Excpt", [&] {
    // Each flag is judged by its low byte, so 0x100 counts as false and 0x101 as true.
    history::SaveUndoBuffer((savePixels & 0xFF) != 0, (saveMask & 0xFF) != 0);
  });
}

void CRV_SaveUndoBackBuffer(int32_t layer) {
  Guard("SaveUndoBackBuffer Excpt", [&] { history::SaveUndoBackBuffer(layer); });
}

void CRV_Undo(void) {
  Guard("Undo Excpt", [] { history::Undo(); });
}

void CRV_Redo(void) {
  Guard("Redo Excpt", [] { history::Redo(); });
}

int32_t CRV_CanUndo(void) { return history::CanUndo() ? 1 : 0; }

int32_t CRV_CanRedo(void) { return history::CanRedo() ? 1 : 0; }

int32_t CRV_GetUndoCount(void) { return history::GetUndoCount(); }

int32_t CRV_GetRedoCount(void) { return Engine().history.redoCount; }

void CRV_ClearUndo(void) {
  Guard("ClearUndo Excpt", [] { history::ClearUndo(); });
}

int32_t CRV_SetUndoLevels(int32_t levels) {
  // Shares its failure text with CRV_ClearUndo; the result 0 comes with it.
  return Guard("ClearUndo Excpt", 0, [&] { return history::SetUndoLevels(levels); });
}

void CRV_SetUndoMB(int32_t megabytes) {
  Guard("SetUndoMB Excpt", [&] { history::SetUndoMB(megabytes); });
}

void CRV_ReduceUndo(int32_t kilobytes) {
  Guard("RemoveAdandonedUndo Excpt", [&] { history::ReduceUndo(kilobytes); });
}

// A plain flag, not a counter: after two pauses, one CRV_ResumeUndo is enough to resume.
void CRV_PauseUndo(void) { Engine().history.undoPaused = 1; }

void CRV_ResumeUndo(void) { Engine().history.undoPaused = 0; }

void CRV_InvalidateDirtyUndoCanvas(void) { history::InvalidateDirtyUndoCanvas(); }

int32_t CRV_GetTotalUndoMemory(void) {
  return Guard("GetTotalUndoMemory Excpt", 0, [] {
    // Called before the field is read, so any change it makes to undoBudget shows in the result.
    history::UndoBudget(false);
    return Engine().history.undoBudget / 1024;
  });
}

// Integer division drops the remainder: 2047 gives 1, and anything from 0 to 1023 gives 0.
int32_t CRV_GetCurrentUndoMemory(void) { return Engine().history.undoMemoryUsed / 1024; }

int32_t CRV_StartFade(void) {
  return Guard("StartFade Excpt", 0, [] { return history::StartFade(); });
}

void CRV_UpdateFade(int32_t) {}

void CRV_EndFade(void) {}

}  // extern "C"
