// Effect scripts: a line-based text format (docs/effect-scripts.md).
//
//   corvane-effects 1
//   size <width> <height>
//   background <r> <g> <b> <a>     (optional)
//   effect <id>
//   value <slot> <integer>         (values of the effect above)
//
// '#' starts a comment; blank lines are ignored. Anything else is an error.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/effects/effects.h"

namespace crv::platform::effects {
namespace {

// The same text opens a script and, in WriteScriptHeader, the binary header, so changing it
// changes both formats.
constexpr std::string_view kMagic = "corvane-effects";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into at most `max` words; false when it holds more.
int32_t Words(std::string_view line, std::string_view* words, int32_t max) {
  int32_t n = 0;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    // Trailing blanks bring the index to the end of the line; stopping here keeps them from adding
    // an empty word.
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && !IsSpace(line[j])) ++j;
    // Tested before the store, so the caller's array is never overrun; too many words give -1
    // rather than a count.
    if (n == max) return -1;
    words[n++] = line.substr(i, j - i);
    i = j;
  }
  return n;
}

// Accepts a whole decimal word with an optional minus. from_chars takes no plus sign, a value
// outside int32_t is reported through ec, and the p == end test turns down a tail such as "12x".
bool Int(std::string_view word, int32_t& out) {
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data(), end, out);
  return ec == std::errc() && p == end;
}

}  // namespace

// Clears out first and fills it line by line, so after a false result it may hold part of a
// script.
bool ParseEffectScript(std::string_view text, EffectScript& out) {
  out = EffectScript{};
  bool sawMagic = false, sawSize = false, sawBackground = false;
  size_t pos = 0;
  // With <=, a text ending in a newline gets one more pass over an empty line; pos then lies past
  // the end and the loop stops.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    // Runs after the comment has been cut off, so a zero byte is refused in a statement but
    // ignored behind '#'.
    if (line.find('\0') != std::string_view::npos) return false;
    // The longest statement has five words, so a sixth is still counted and then fails the check
    // on n.
    std::string_view w[6];
    const int32_t n = Words(line, w, 6);
    if (n < 0) return false;
    if (n == 0) continue;
    int32_t a = 0, b = 0;
    // The first line that isn't blank must be the format line with version 1. A second one later
    // matches no keyword and is an error.
    if (!sawMagic) {
      if (n != 2 || w[0] != kMagic || !Int(w[1], a) || a != 1) return false;
      sawMagic = true;
    } else if (w[0] == "size") {
      if (sawSize || n != 3 || !Int(w[1], a) || !Int(w[2], b)) return false;
      if (!IsImageSizeAllowed(a, b)) return false;
      out.width = a;
      out.height = b;
      sawSize = true;
    } else if (w[0] == "background") {
      // Allowed once, and before the first effect.
      if (sawBackground || !out.chain.Steps().empty() || n != 5) return false;
      for (int32_t k = 0; k < 4; ++k) {
        if (!Int(w[1 + k], a) || a < 0 || a > 255) return false;
        out.background[k] = static_cast<uint8_t>(a);
      }
      sawBackground = true;
    } else if (w[0] == "effect") {
      if (!sawSize || n != 2 || !Int(w[1], a)) return false;
      if (int32_t(out.chain.Steps().size()) >= kMaxScriptEffects) return false;
      if (!out.chain.AddEffect(a)) return false;
    } else if (w[0] == "value") {
      if (out.chain.Steps().empty() || n != 3 || !Int(w[1], a) || !Int(w[2], b)) return false;
      // A value line has no effect number: it goes to the effect added last, so the order of lines
      // carries meaning.
      const int32_t last = int32_t(out.chain.Steps().size()) - 1;
      if (!out.chain.SetEffectValue(last, a, b)) return false;
    } else {
      return false;
    }
    if (eol == text.size()) break;
  }
  return sawMagic && sawSize;
}

bool LoadEffectScript(const char* path, EffectScript& out) {
  if (path == nullptr || path[0] == '\0') return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (!file) return false;
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    // Checked before appending, so the text in memory never exceeds the limit.
    if (int64_t(text.size() + got) > kMaxScriptFileBytes) return false;
    text.append(buffer, got);
  }
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
  if (std::ferror(file.get())) return false;
  return ParseEffectScript(text, out);
}

void WriteScriptHeader(const EffectScript& script, uint8_t header[kHeaderBytes]) {
  // Bytes that no field covers stay zero. The numbers below are copied in the machine's own byte
  // order.
  std::memset(header, 0, kHeaderBytes);
  std::memcpy(header, kMagic.data(), kMagic.size());
  std::memcpy(header + kHeaderWidthOffset, &script.width, 4);
  std::memcpy(header + kHeaderHeightOffset, &script.height, 4);
  const int32_t effects = static_cast<int32_t>(script.chain.Steps().size());
  std::memcpy(header + 24, &effects, 4);
}

bool RenderEffectScript(const EffectScript& script, uint8_t* bgra) {
  if (bgra == nullptr || !IsImageSizeAllowed(script.width, script.height)) return false;
  const uint8_t* bg = script.background;
  // The background is kept as R, G, B, A while the image is B, G, R, A, hence the swapped first
  // and third entries.
  const uint8_t pixel[4] = {bg[2], bg[1], bg[0], bg[3]};
  const int64_t count = int64_t(script.width) * script.height;
  for (int64_t i = 0; i < count; ++i) std::memcpy(bgra + i * 4, pixel, 4);
  if (script.chain.Steps().empty()) return true;
  return script.chain.ExecuteOnImage(bgra, script.width, script.height);
}

}  // namespace crv::platform::effects
