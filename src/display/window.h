// The window helpers the host uses while repainting, and the display-change
// flag raised by the watcher that runs from library load.
#pragma once

#include <cstdint>

namespace crv::display {

// X window ids. Redraw switched on asks for an expose of the window and its
// children; 1 when the request went out, 0 without a display or window.
int32_t SetWindowRedraw(void* window, bool redraw);
int32_t RedrawWindow(void* window);

// Sets displayChanged (from any thread).
void RaiseDisplayChanged();
// Returns displayChanged and clears it.
int32_t TakeDisplayChanged();

}  // namespace crv::display
