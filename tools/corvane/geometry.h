// Resize geometry as image tools write it: "WxH" fits inside the box keeping
// the aspect, "WxH!" is the exact size, "W" and "xH" fix one side, "N%" scales.
#pragma once

#include <cstdint>
#include <string>

#include "cli.h"

namespace cli {

struct Geometry {
  enum class Kind { kFit, kExact, kWidth, kHeight, kPercent };
  Kind kind = Kind::kFit;
  int32_t width = 0, height = 0;  // the sides the form names
  double percent = 0;
};

// Usage error for anything else, or sides outside 1..32768.
Geometry ParseGeometry(const std::string& text);

// The size an image of w x h takes; each side rounded, at least 1.
Size ApplyGeometry(const Geometry& g, int32_t w, int32_t h);

}  // namespace cli
