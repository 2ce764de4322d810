// The selection owner of the X11 clipboard: one thread on a private
// connection answering TARGETS, TIMESTAMP, the engine's private target and
// image/png, with INCR for data larger than one request.
#pragma once

#include <xcb/xcb.h>

#include "platform/imaging/file_image.h"

namespace crv::platform::clipboard::x11 {

// When our owner holds CLIPBOARD as the window `owner` (as another connection
// sees it), copies its image into out and returns true.
bool ReadOwnImage(xcb_window_t owner, imaging::Image& out);

}  // namespace crv::platform::clipboard::x11
