// Single-pixel reads for colour pick-up and display. Packed colours come from
// the high bytes of the 16-bit channels in two orders: RGBA form 0xRRGGBBAA
// and colour form 0xAARRGGBB. The RGBA family clamps coordinates into the
// page; the colour family answers 0xFFFFFF off the page. Either answers 0
// when there are no pixels to read.
#pragma once

#include <cstdint>

namespace crv::core {

constexpr int32_t kOffPageColour = 0xFFFFFF;

constexpr int32_t PackRGBA(const uint16_t* px) {
  return int32_t(uint32_t(px[0] >> 8) << 24 | uint32_t(px[1] >> 8) << 16 |
                 uint32_t(px[2] >> 8) << 8 | uint32_t(px[3] >> 8));
}
constexpr int32_t PackColour(const uint16_t* px) {
  return int32_t(uint32_t(px[3] >> 8) << 24 | uint32_t(px[0] >> 8) << 16 |
                 uint32_t(px[1] >> 8) << 8 | uint32_t(px[2] >> 8));
}

// One 16-bit channel (0 R .. 3 A) of the current layer; 0 off the page.
int32_t GetChannel64(int32_t x, int32_t y, int32_t channel);

// RGBA form of a page-sized RGBA64 image, coordinates clamped into the page.
int32_t GetRGBAAt(int32_t x, int32_t y, const uint16_t* pixels);
int32_t GetRGBAAtSurface(int32_t x, int32_t y);
int32_t GetRGBAAtUnderLayer(int32_t x, int32_t y);
int32_t GetRGBAAtLayer(int32_t x, int32_t y, int32_t layer);
int32_t GetRGBAAtTrace(int32_t x, int32_t y);

// Colour form of a page-sized RGBA64 image; 0xFFFFFF off the page.
int32_t GetColorAt(int32_t x, int32_t y, const uint16_t* pixels);
int32_t GetColorAtSurface(int32_t x, int32_t y);
int32_t GetColorAtUnderLayer(int32_t x, int32_t y);
int32_t GetColorAtLayer(int32_t x, int32_t y, int32_t layer);
int32_t GetColorAtTrace(int32_t x, int32_t y);
int32_t GetColorAtPaintLayer(int32_t x, int32_t y);
// The back buffer, but only while an undo step exists.
int32_t GetColorAtHistory(int32_t x, int32_t y);

}  // namespace crv::core
