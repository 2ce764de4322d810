// Host text to lines of characters.
#include "processing/text_tool.h"

namespace crv::processing {
namespace {

bool Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at s (0 when there is none) and its value.
size_t DecodeOne(std::string_view s, size_t i, char32_t& cp) {
  const auto at = [&](size_t k) { return uint8_t(s[i + k]); };
  const uint8_t b0 = at(0);
  size_t n = 0;
  uint8_t lo = 0x80, hi = 0xBF;  // bounds of the second byte (no overlongs, surrogates)
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size() || at(1) < lo || at(1) > hi) return 0;
  for (size_t k = 1; k < n; ++k) {
    if (!Continuation(at(k))) return 0;
    cp = (cp << 6) | (at(k) & 0x3F);
  }
  return n;
}

}  // namespace

std::u32string DecodeText(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t b = uint8_t(bytes[i]);
    char32_t cp = b;
    size_t n = b < 0x80 ? 1 : DecodeOne(bytes, i, cp);
    if (n == 0) cp = b, n = 1;  // not UTF-8: the byte as Latin-1
    out.push_back(cp);
    i += n;
  }
  return out;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::vector<std::u32string> SplitLines(std::u32string_view text) {
  std::vector<std::u32string> lines(1);
  for (char32_t c : text) {
    if (c == U'\n') {
      lines.emplace_back();
    } else if (!IsControl(c)) {  // the '\r' of "\r\n" goes with the others
      lines.back().push_back(c);
    }
  }
  return lines;
}

}  // namespace crv::processing
