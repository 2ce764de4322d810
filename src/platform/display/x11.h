// The window system on Linux: private X connections for the window helpers
// and the display watcher. Without a display everything here is quiet and
// answers "nothing done". No Xlib error handler is installed: requests are
// checked one by one, so the host's own X connections are not affected.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace crv::platform::display {

// Asks the X server to expose the window and every window inside it (their
// whole areas repaint). True when the request was accepted; false without a
// display, for window 0 or a window that does not exist.
bool ExposeWindowTree(uintptr_t window);

// Gives the top-level window the outer rectangle (left, top) .. (right, bottom),
// both exclusive of right and bottom. False without a display, for window 0,
// an empty rectangle or a window that does not exist.
bool PlaceWindow(uintptr_t window, int32_t left, int32_t top, int32_t right, int32_t bottom);

// True when a compositing manager owns _NET_WM_CM_S<n> for the default screen.
bool CompositorRunning();

// Watches one X display on a private connection and a thread of its own:
// RandR screen size, CRTC and output changes (resolution, monitors) and
// changes of the X resources (RESOURCE_MANAGER, where desktop settings live)
// call onChange from that thread.
class DisplayWatcher {
 public:
  // displayName null: the environment's display. Without one, no thread runs.
  DisplayWatcher(const char* displayName, std::function<void()> onChange);
  ~DisplayWatcher();  // stops and joins the thread
  DisplayWatcher(const DisplayWatcher&) = delete;
  DisplayWatcher& operator=(const DisplayWatcher&) = delete;

  bool Watching() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Watches the Escape key while it lives: a thread of its own asks the X
// server's key map every 20 ms on a private connection and calls onPress
// from that thread for each press (up, then down). Without a display, or a
// keyboard without Escape, no thread runs.
class EscapeKeyWatch {
 public:
  // displayName null: the environment's display.
  EscapeKeyWatch(const char* displayName, std::function<void()> onPress);
  ~EscapeKeyWatch();  // stops and joins the thread
  EscapeKeyWatch(const EscapeKeyWatch&) = delete;
  EscapeKeyWatch& operator=(const EscapeKeyWatch&) = delete;

  bool Watching() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace crv::platform::display
