// An animated GIF through giflib: a logical screen with a global palette, a
// NETSCAPE2.0 block so the animation loops for ever, then one frame per call
// with its own palette, delay, disposal 0, no transparency, not interlaced.
#pragma once

#include <cstdint>
#include <memory>

namespace crv::platform::movie {

class GifAnimation {
 public:
  // Null when the file cannot be created or the header cannot be written.
  // globalRGB holds 256 entries of R, G, B; width and height 1..65535.
  static std::unique_ptr<GifAnimation> Create(const char* fileName, int32_t width, int32_t height,
                                              const uint8_t* globalRGB);
  virtual ~GifAnimation() = default;

  // One full-screen frame: width x height index bytes (rows top to bottom)
  // and a palette of `colours` (1..256) R, G, B entries; delay in 1/100 s.
  virtual bool AddFrame(const uint8_t* indices, const uint8_t* paletteRGB, int32_t colours,
                        int32_t delayCs) = 0;
  // Writes the trailer and closes the file; false when anything failed.
  virtual bool Close() = 0;
};

}  // namespace crv::platform::movie
