/*
 * Turns request text into checked integers, colours and pen points with std::from_chars, which
 * ignores the locale and throws nothing. A malformed or out-of-range value is reported through the
 * return value, never clamped to fit.
 */
#include "studio_request.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace cli {

std::optional<int32_t> ParseBoundedInt(const std::string& text, int32_t lo, int32_t hi) {
  // Wider than the result, so 4294967297 fails the range check instead of wrapping to 1.
  int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end || v < lo || v > hi) return std::nullopt;
  return static_cast<int32_t>(v);
}

bool ParseHexColour(const std::string& text, int32_t* r, int32_t* g, int32_t* b) {
  if (text.size() != 6) return false;
  uint32_t v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + 6, v, 16);
  // Parsing must consume all six characters: "ff8000" gives 255, 128, 0, while "ff80 0" stops
  // early and fails.
  if (ec != std::errc() || ptr != text.data() + 6) return false;
  *r = static_cast<int32_t>(v >> 16);
  *g = static_cast<int32_t>((v >> 8) & 255);
  *b = static_cast<int32_t>(v & 255);
  return true;
}

bool ParsePenPoints(const std::string& body, int32_t width, int32_t height, int32_t margin,
                    int32_t maxPoints, std::vector<PenPoint>* points) {
  points->clear();
  const char* p = body.data();
  const char* end = p + body.size();
  auto skipSpace = [&] {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
  };
  auto number = [&](double* out) {
    skipSpace();
    auto [next, ec] = std::from_chars(p, end, *out);
    // from_chars also reads "nan" and "inf"; a NaN would slip past the range comparisons below.
    if (ec != std::errc() || !std::isfinite(*out)) return false;
    p = next;
    return true;
  };
  for (skipSpace(); p < end; skipSpace()) {
    PenPoint pt;
    // Checked before the next triplet is read, so exactly maxPoints pass. On false, the points
    // already read stay in the vector.
    if (static_cast<int32_t>(points->size()) >= maxPoints) return false;
    if (!number(&pt.x) || !number(&pt.y) || !number(&pt.pressure)) return false;
    if (pt.x < -margin || pt.x > width + margin || pt.y < -margin || pt.y > height + margin ||
        pt.pressure < 0 || pt.pressure > 1)
      return false;
    points->push_back(pt);
  }
  // An empty or blank body succeeds with no points.
  return true;
}

}  // namespace cli
