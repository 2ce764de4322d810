// The text brush's clips: one PNG per character, folder/clipN.png, 8-bit RGBA
// at 3937 pixels per metre (100 dpi). Every tile is as tall as the line of
// "W" and as wide as 1.5 times "W" or the character, whichever is wider.
#include <algorithm>
#include <string>

#include "core/engine_state.h"
#include "core/errors.h"
#include "platform/imaging/file_image.h"
#include "processing/text_tool.h"

namespace crv::processing {
namespace {

namespace text = platform::text;

// The slash is added only when the folder lacks one: "a" and "a/" both give "a/clip0.png" for
// index 0, and an empty folder gives the bare "clip0.png".
std::string ClipName(const std::string& folder, size_t index) {
  std::string name = folder;
  if (!name.empty() && name.back() != '/') name += '/';
  return name + "clip" + std::to_string(index) + ".png";
}

// Renders one character onto a transparent tile and writes it.
bool WriteClip(const text::FontRequest& font, char32_t c, const uint8_t rgb[3], int32_t tileWidth,
               int32_t tileHeight, const std::string& name) {
  std::vector<std::u32string> line(1);
  // A control character leaves the line empty but is measured and written like any other, so clip
  // N keeps matching character N.
  if (!IsControl(c)) line[0].push_back(c);
  int32_t width = 0, height = 0;
  if (!text::MeasureLines(font, line, width, height)) return false;
  // A wide character widens only its own tile: with tileWidth 30, one 40 wide gets 40 and the next
  // narrow one 30 again.
  const int32_t w = std::max({tileWidth, width, 1});
  // Starting from alpha 0 lets CompositeCoverage store the text colour undiluted: coverage 128
  // gives exactly rgb with alpha 128.
  std::vector<uint8_t> tile(size_t(w) * size_t(tileHeight) * 4, 0);
  text::Coverage cov;
  if (!text::RenderLines(font, line, 0, 0, {0, 0, w, tileHeight}, text::Render::kSmooth, cov))
    return false;
  const int32_t cw = cov.ink.right - cov.ink.left;
  for (int32_t y = cov.ink.top; y < cov.ink.bottom; ++y) {
    // Coverage rows are cw bytes apart and begin at the ink's top left corner, while tile rows are
    // w pixels apart and begin at the tile's, hence the two different offsets.
    const uint8_t* a = cov.alpha.data() + size_t(y - cov.ink.top) * size_t(cw);
    uint8_t* p = tile.data() + (size_t(y) * size_t(w) + size_t(cov.ink.left)) * 4;
    for (int32_t i = 0; i < cw; ++i, p += 4)
      if (a[i] != 0) CompositeCoverage(p, rgb, a[i]);
  }
  return platform::imaging::WritePngReplacing(name.c_str(), tile.data(), w, tileHeight, 4,
                                              kClipDotsPerMetre);
}

}  // namespace

void BuildTextBrushClips(int32_t r, int32_t g, int32_t b, const char* utf8, const char* folder) {
  if (utf8 == nullptr || *utf8 == '\0' || folder == nullptr) return;
  const std::string_view bytes(utf8);
  if (bytes.size() > kMaxTextBytes) {
    core::SetLastError("BuildTextBrushClips: text longer than 65536 bytes");
    return;
  }
  // The clip limit counts decoded characters, not bytes. Line breaks are not split off here, so
  // "a\nb" takes three clips, the middle one blank.
  const std::u32string chars = DecodeText(bytes);
  if (chars.size() > kMaxClips) {
    core::SetLastError("BuildTextBrushClips: more than 4096 characters");
    return;
  }
  text::FontRequest font;
  int32_t wWidth = 0, wHeight = 0;
  if (!ResolveFont(Engine().processing.text.textBrushFont, font) ||
      !text::MeasureLines(font, {U"W"}, wWidth, wHeight)) {
    core::SetLastError("BuildTextBrushClips: no font for the text brush's pattern");
    return;
  }
  // The half is an integer division: a "W" 21 wide gives 21 + 10 = 31.
  const int32_t tileWidth = wWidth + wWidth / 2, tileHeight = std::max(1, wHeight);
  const uint8_t rgb[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
  const std::string dir(folder);
  for (size_t i = 0; i < chars.size(); ++i) {
    // The first failure ends the run; clips already written stay on disk.
    if (!WriteClip(font, chars[i], rgb, tileWidth, tileHeight, ClipName(dir, i))) {
      core::SetLastError("BuildTextBrushClips: clip file not written");
      return;
    }
  }
}

}  // namespace crv::processing
