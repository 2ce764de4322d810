// A script file's image as a texture tile for the script-file families.
#pragma once

#include <cstdint>
#include <vector>

namespace crv::processing::catalogue {

struct TextureTile {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // R, G, B, A
};

// Renders the script at path, inverts its colours when asked and resamples it
// to max(4, trunc(sw * factor)) x max(4, trunc(factor * sh)) (area average
// when it shrinks, else Lanczos3), in R, G, B, A order. False (out empty) when
// the script does not render or the tile would exceed the library's image
// limits.
bool ScriptTexture(const char* path, double factor, bool invert, TextureTile& out);

}  // namespace crv::processing::catalogue
