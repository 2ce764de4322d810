// Screen capture: the primary monitor of the X display (RandR's primary
// output, else the whole root window), as RGBA32 with alpha 255. Under
// XWayland only X clients' windows are visible to it.
#pragma once

#include "platform/imaging/file_image.h"

namespace crv::platform::capture {

// displayName null: the environment's display. False when there is no
// display, the visual is not a true-colour one of depth 16, 24 or 30, or the
// server refuses the read.
bool CapturePrimaryScreen(const char* displayName, imaging::Image& out);

}  // namespace crv::platform::capture
