// Reading the studio's request values: every number is checked against its
// range before it reaches the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "studio_document.h"

namespace cli {

// A whole decimal number, the whole text, within [lo, hi].
std::optional<int32_t> ParseBoundedInt(const std::string& text, int32_t lo, int32_t hi);
// "rrggbb" in hexadecimal.
bool ParseHexColour(const std::string& text, int32_t* r, int32_t* g, int32_t* b);
// Pen points as "x y pressure" triplets separated by white space: finite,
// x and y within [-margin, side + margin], pressure within 0..1, at most
// maxPoints. False for anything else.
bool ParsePenPoints(const std::string& body, int32_t width, int32_t height, int32_t margin,
                    int32_t maxPoints, std::vector<PenPoint>* points);

}  // namespace cli
