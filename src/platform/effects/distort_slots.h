// The value slots of the distortion effects (distort_*.cpp), for the
// registry: {slot, default, min, max}; docs/effect-scripts.md lists them.
#pragma once

#include <cstdint>

#include "platform/effects/effects.h"

namespace crv::platform::effects {

constexpr int32_t kMaxOffset = 2 * kMaxSide;

inline constexpr ValueSlot kTwirlSlots[] = {
    {3, 0, -3600, 3600},  // angle in degrees at the centre
    {4, 100, 1, 100},     // horizontal radius, percent of half the width
    {5, 100, 1, 100},     // vertical radius, percent of half the height
    {7, 0, 0, 1},         // fall-off squared
};

inline constexpr ValueSlot kSineDistortSlots[] = {
    {3, 0, 0, kMaxSide},              // sideways amplitude in pixels
    {4, 0, 0, kMaxSide},              // up-down amplitude in pixels
    {5, 0, 0, 1000},                  // sideways waves over the height
    {6, 0, 0, 1000},                  // up-down waves over the width
    {7, 0, -kMaxOffset, kMaxOffset},  // phase of the up-down waves, pixels
    {8, 0, -kMaxOffset, kMaxOffset},  // phase of the sideways waves, pixels
    {9, 0, 0, 1},                     // wrap at the edges
};

inline constexpr ValueSlot kWavesSlots[] = {
    {3, 0, 0, 10000},      // amplitude in tenths of a pixel
    {4, 32, 0, kMaxSide},  // wavelength in pixels (below 2: no waves)
    {5, 0, 0, 1},          // circular waves from the centre
    {6, 0, -3600, 3600},   // direction in degrees (circular: phase)
};

inline constexpr ValueSlot kDividerSlots[] = {
    {3, 0, 0, kMaxSide},  // strips
    {4, 0, 0, 100},       // roll of the odd strips, percent of the height
};

inline constexpr ValueSlot kCarpetSlots[] = {
    {3, 500, 0, 500},  // tile width, 500ths of the width
    {4, 500, 0, 500},  // tile height, 500ths of the height
};

inline constexpr ValueSlot kVoxelSlots[] = {
    {3, 8, 1, kMaxSide},  // block side in pixels
};

inline constexpr ValueSlot kGlassSlots[] = {
    {3, 0, INT32_MIN, INT32_MAX},  // seed
    {4, 0, 0, 10000},              // largest shift in tenths of a pixel
    {5, 8, 0, kMaxSide},           // cell side in pixels (0 counts as 1)
};

inline constexpr ValueSlot kKaleidoscopeSlots[] = {
    {3, 0, -kMaxOffset, kMaxOffset},  // centre x in pixels
    {4, 0, -kMaxOffset, kMaxOffset},  // centre y in pixels
    {5, 0, 0, 360},                   // segments (0: nothing changes)
    {6, 0, 0, 1},                     // 0 mirrored wedges, 1 repeated wedges
};

inline constexpr ValueSlot kZoomSlots[] = {
    {3, 100, 1, 10000},   // scale in percent
    {4, 0, -1000, 1000},  // centre x, per mille of half the width from the middle
    {5, 0, -1000, 1000},  // centre y, per mille of half the height
    {7, 0, 0, 1},         // repeat the image outside (else transparent)
};

inline constexpr ValueSlot kSeamlessSlots[] = {
    {3, 0, 0, 300},  // fade band, per mille of each side
};

inline constexpr ValueSlot kTiltSlots[] = {
    {3, 0, -1000, 1000},  // about the horizontal axis (positive: bottom nearer)
    {4, 0, -1000, 1000},  // about the vertical axis (positive: right nearer)
};

inline constexpr ValueSlot kScratchSlots[] = {
    {3, 0, INT32_MIN, INT32_MAX},  // seed
    {4, 0, 0, 100},                // scratches per 256 x 256 pixels
    {5, 64, 0, 1000},              // length in pixels
    {6, 0, -3600, 3600},           // angle in degrees
    {7, 0, 0, 1},                  // each scratch its own angle
    {9, 0, 0, 1},                  // drag both ways
};

}  // namespace crv::platform::effects
