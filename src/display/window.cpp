#include "display/window.h"

#include <atomic>

#include "core/engine_state.h"
#include "platform/display/x11.h"

namespace crv::display {
namespace {

platform::display::DisplayWatcher& Watcher() {
  // The engine state is built first so it outlives the watcher's thread.
  Engine();
  static platform::display::DisplayWatcher watcher(nullptr, [] { RaiseDisplayChanged(); });
  return watcher;
}

// The watcher starts when the library loads; without a display it stays idle.
[[maybe_unused]] const bool watcherStarted = (Watcher(), true);

}  // namespace

int32_t SetWindowRedraw(void* window, bool redraw) {
  if (!redraw) return 0;
  return platform::display::ExposeWindowTree(reinterpret_cast<uintptr_t>(window)) ? 1 : 0;
}

int32_t RedrawWindow(void* window) {
  return platform::display::ExposeWindowTree(reinterpret_cast<uintptr_t>(window)) ? 1 : 0;
}

void RaiseDisplayChanged() {
  std::atomic_ref<uint8_t>(Engine().core.displayChanged).store(1, std::memory_order_relaxed);
}

int32_t TakeDisplayChanged() {
  return std::atomic_ref<uint8_t>(Engine().core.displayChanged)
      .exchange(0, std::memory_order_relaxed);
}

}  // namespace crv::display
