/*
 * Turns a size argument into a Geometry and later resolves it against real image dimensions.
 * ParseGeometry needs no image, so a caller can refuse bad text before it reads a file.
 * ApplyGeometry then combines the parsed form with the loaded width and height, and rounds the
 * sides it has to compute.
 */
#include "geometry.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace cli {
namespace {

[[noreturn]] void Bad(const std::string& text) {
  throw UsageError("bad size '" + text + "' (expected WxH, WxH!, W, xH or N%)");
}

// Digits are checked first, so a sign, a blank or the empty side in "800x" gets the error that
// quotes the whole argument; ParseInt is left with the range.
int32_t Side(const std::string& text, const std::string& whole) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) Bad(whole);
  return ParseInt(text, 1, 32768, "side");
}

// Halves go up and tiny results are lifted to one pixel: 2.5 gives 3, 0.2 gives 1.
int32_t Rounded(double v) { return int32_t(std::max(1.0, std::floor(v + 0.5))); }

}  // namespace

Geometry ParseGeometry(const std::string& text) {
  Geometry g;
  if (!text.empty() && text.back() == '%') {
    const std::string number = text.substr(0, text.size() - 1);
    errno = 0;
    char* end = nullptr;
    g.percent = std::strtod(number.c_str(), &end);
    // Written as a negated comparison so that NaN is refused too.
    if (number.empty() || *end != '\0' || errno != 0 || !(g.percent > 0) || g.percent > 100000)
      Bad(text);
    g.kind = Geometry::Kind::kPercent;
    return g;
  }
  const bool exact = !text.empty() && text.back() == '!';
  const std::string body = exact ? text.substr(0, text.size() - 1) : text;
  const size_t x = body.find_first_of("xX");
  if (x == std::string::npos) {
    if (exact) Bad(text);
    g.kind = Geometry::Kind::kWidth;
    g.width = Side(body, text);
    return g;
  }
  if (x == 0) {
    if (exact) Bad(text);
    g.kind = Geometry::Kind::kHeight;
    g.height = Side(body.substr(1), text);
    return g;
  }
  g.kind = exact ? Geometry::Kind::kExact : Geometry::Kind::kFit;
  g.width = Side(body.substr(0, x), text);
  g.height = Side(body.substr(x + 1), text);
  return g;
}

// Both w and h must be positive, since they serve as divisors. For a 4000x3000 image "800x800" has
// scales 0.2 and 0.267, takes 0.2 and gives 800x600.
Size ApplyGeometry(const Geometry& g, int32_t w, int32_t h) {
  switch (g.kind) {
    case Geometry::Kind::kExact:
      return {g.width, g.height};
    case Geometry::Kind::kWidth:
      return {g.width, Rounded(double(h) * g.width / w)};
    case Geometry::Kind::kHeight:
      return {Rounded(double(w) * g.height / h), g.height};
    case Geometry::Kind::kPercent:
      return {Rounded(w * g.percent / 100), Rounded(h * g.percent / 100)};
    case Geometry::Kind::kFit:
      break;
  }
  // The smaller of the two scales keeps both sides inside the box.
  const double scale = std::min(double(g.width) / w, double(g.height) / h);
  return {std::min(g.width, Rounded(w * scale)), std::min(g.height, Rounded(h * scale))};
}

}  // namespace cli
