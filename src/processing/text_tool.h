// The text tool, the text brush's clip files and the font records.
//
// Layout: the first line's top at y with its ascender below it, lines
// left-aligned at x and the font's line height apart, broken at "\n" and
// "\r\n" only (no word wrap), clipped to the box (x, y) .. page size. Text is
// UTF-8; a byte that does not start a valid sequence is read as Latin-1.
// Control characters other than the line breaks draw nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text.h"

namespace crv::processing {

constexpr size_t kMaxTextBytes = 65536;
constexpr size_t kMaxClips = 4096;
constexpr int32_t kClipDotsPerMetre = 3937;

// UTF-8 decoding with the Latin-1 fallback, then the lines with every
// control character taken out.
std::u32string DecodeText(std::string_view bytes);
std::vector<std::u32string> SplitLines(std::u32string_view text);
bool IsControl(char32_t c);

// Sets a font record from a pattern; on refusal records "<name>: reason" as
// the last error, leaves the record and returns false.
bool SetFontPattern(platform::text::FontRequest& record, const char* pattern, const char* name);
// The record as drawn: one never set resolves fontconfig's default font.
bool ResolveFont(const platform::text::FontRequest& record, platform::text::FontRequest& out);
int32_t ListFontFamilies();
const char* FontFamilyName(int32_t index);

// Draws into the current layer through IPLSrcBuffer32 (see the .cpp).
void IPLText(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, const char* text, bool smooth);
// Writes folder/clipN.png, one per character, in the text-brush font.
void BuildTextBrushClips(int32_t r, int32_t g, int32_t b, const char* text, const char* folder);

// Composites coverage a (0..255) of colour rgb over an RGBA32 pixel in
// straight alpha; full coverage gives exactly (r, g, b, 255).
void CompositeCoverage(uint8_t* pixel, const uint8_t rgb[3], uint32_t a);

}  // namespace crv::processing
