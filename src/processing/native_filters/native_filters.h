// The engine's own pixel filters on RGBA32 images: one shared parameter
// block (FilterParams in the processing record), one dispatcher by name.
#pragma once

#include <cstdint>

namespace crv::processing::native {

// The caller's numbers: sliders 0..1000, option indexes, check-box flags (low
// byte read), a colour 0..255 per channel.
struct NativeArgs {
  int32_t inPlace = 0;
  int32_t seed = 0;
  int32_t s[6] = {};
  int32_t option = 0;
  int32_t variant = 0;
  int32_t f[6] = {};
  int32_t r = 0, g = 0, b = 0;
};

// Page form: runs on IPLSrcBuffer32 / IPLDstBuffer32 (nothing unless both hold
// a page). With inPlace 0, dst starts as a copy of src.
void SetNativeFilterParams(const char* name, const NativeArgs& args);
// Image form (brush tips): the given width x height images; seed is not set.
void SetNativeFilterParams(uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                           const char* name, const NativeArgs& args);
// Runs every table entry whose name equals name; false when none does.
bool RunNativeFilter(const char* name);

}  // namespace crv::processing::native
