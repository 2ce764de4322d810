/*
 * Splits a paint script into commands with a one-line lookahead, and checks each command against a
 * table of value counts. Input flows from PeekLine, which holds at most one pending line, through
 * ReadLine, which consumes it and advances the line number, to ReadHeader and Next. ReadHeader has
 * to run before the first Next, because the header lines are not commands. A malformed command
 * does not end the reading: Next returns it with a problem text, and false means only that the
 * input has ended.
 */
#include "paint_script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace cli {
namespace {

// Pairs a keyword as spelled in the script with the number of lines that follow it. Next relies on
// the count to find where a command ends, so a wrong count shifts the reading of what comes after.
struct Keyword {
  const char* name;
  int32_t values;
};

// Every command the file format defines, with its number of value lines.
constexpr Keyword kKeywords[] = {
    {"DrawStart", 3},
    {"SmoothPlot2", 5},
    {"DrawStop", 1},
    {"SelectBrush", 3},
    {"SetBrushSize", 1},
    {"SetBrushDensity", 1},
    {"SetBrushOpacity", 1},
    {"SetColor", 3},
    {"SetColorBanks", 13},
    {"Line2", 4},
    {"Spline", 8},
    {"Dab", 3},
    {"Filter", 20},
    {"BufferFromLayer", 1},
    {"BufferToLayer", 1},
    {"BufferCopy", 2},
    {"BufferClear", 1},
    {"BufferMergeLayer", 3},
    {"BufferFromMask", 1},
    {"BufferToMask", 1},
    {"ImageFlipHorizontal", 0},
    {"ImageFlipVertical", 0},
    {"ClearPage", 0},
    {"FillPage", 0},
    {"SetPage", 4},
    {"MaskOn", 1},
    {"MaskClear", 0},
    {"MaskInvert", 0},
    {"ImageCreateFromMask", 0},
    {"AlphaCreateFromMask", 0},
    {"MaskCreateFromImage", 0},
    {"MaskCreateFromImageLuma", 0},
    {"MaskCreateFromAlpha", 0},
    {"Flood Fill", 7},
    {"Rectangle", 8},
    {"Ellipse", 8},
    {"Text", 10},
    {"Gradient", 18},
    {"MaskEllipse", 5},
    {"MaskRectangle", 5},
    {"MaskWand", 5},
    {"CopyTool", 4},
    {"PasteTool2", 5},
    {"Warp", 6},
    {"RotateBrush", 4},
    {"RandomSeed", 1},
    {"ScriptEnd", 0},
};

// Bounds the memory one line can take, in bytes.
constexpr size_t kMaxLine = 4096;

}  // namespace

// The match is exact, including case and the space in "Flood Fill". A result of 0 is a known
// keyword without values, so callers test for a negative result, not for zero.
int32_t PaintKeywordArity(const std::string& keyword) {
  for (const Keyword& k : kKeywords)
    if (keyword == k.name) return k.values;
  return -1;
}

// The whole text must be one finite number: "12px" fails on the leftover characters, "1e999" on
// errno and "nan" on isfinite. The value may be overwritten even when the result is false.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty() || text.size() > 64) return false;
  // strtod sets errno on a range error but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return *end == '\0' && errno == 0 && std::isfinite(value);
}

// All consumption goes through here, so line_ counts consumed lines only and a peeked line is not
// counted early.
bool PaintScriptReader::ReadLine(std::string& out) {
  if (havePeek_) {
    havePeek_ = false;
    out = std::move(peek_);
    ++line_;
    return true;
  }
  if (!PeekLine(out)) return false;
  havePeek_ = false;
  out = std::move(peek_);
  ++line_;
  return true;
}

// Reads the next line without consuming it; over-long lines are cut short.
bool PaintScriptReader::PeekLine(std::string& out) {
  if (havePeek_) {
    out = peek_;
    return true;
  }
  std::string s;
  int c;
  bool any = false;
  while ((c = in_.get()) != EOF) {
    any = true;
    if (c == '\n') break;
    // Characters past the limit are dropped but still read up to the newline, so the tail does not
    // turn up as a line of its own.
    if (s.size() < kMaxLine) s.push_back(static_cast<char>(c));
  }
  // Tells the end of the input from an empty line, which has read at least its newline and returns
  // true with empty text.
  if (!any) return false;
  if (!s.empty() && s.back() == '\r') s.pop_back();
  peek_ = s;
  havePeek_ = true;
  out = s;
  return true;
}

bool PaintScriptReader::ReadHeader(std::string& problem, int32_t& seed) {
  std::string l;
  if (!ReadLine(l)) {
    problem = "empty file";
    return false;
  }
  if (l != "1554") {
    problem = "line 1: not a paint script (expected 1554, found '" + l.substr(0, 40) + "')";
    return false;
  }
  // "Description" is followed by two lines of free text.
  if (PeekLine(l) && l == "Description") {
    ReadLine(l);
    for (int i = 0; i < 2 && PeekLine(l); ++i) ReadLine(l);
  }
  seed = 0;
  if (PeekLine(l) && l == "RandomSeed") {
    ReadLine(l);
    double v;
    // The line is consumed only when it parses as a number; otherwise the seed stays 0.
    if (PeekLine(l) && ParseNumber(l, v)) {
      ReadLine(l);
      seed = static_cast<int32_t>(std::fmod(v, 2147483647.0));
    }
  }
  return true;
}

bool PaintScriptReader::Next(PaintCommand& out) {
  std::string l;
  // Blank lines between commands carry nothing.
  do {
    if (!ReadLine(l)) return false;
  } while (l.empty());
  out = PaintCommand{};
  out.keyword = l;
  out.line = line_;
  int32_t arity = PaintKeywordArity(l);
  out.known = arity >= 0;
  if (l == "ScriptEnd") sawEnd_ = true;
  if (!out.known) {
    // Skip the values of a command we do not know: everything up to the next keyword.
    while (PeekLine(l) && PaintKeywordArity(l) < 0 && !l.empty()) {
      double v;
      if (!ParseNumber(l, v)) break;
      ReadLine(l);
    }
    return true;
  }
  for (int32_t i = 0; i < arity; ++i) {
    if (!PeekLine(l)) {
      out.problem = "missing values at the end of the file";
      return true;
    }
    // A missing value shows as the next keyword arriving early.
    if (PaintKeywordArity(l) >= 0) {
      // The early keyword stays peeked, so the next call starts with it. For SetColor, 10, 20,
      // DrawStop the problem reads "expected 3 values, found 2" and DrawStop is still replayed.
      out.problem = "expected " + std::to_string(arity) + " values, found " + std::to_string(i);
      return true;
    }
    ReadLine(l);
    out.values.push_back(l);
  }
  return true;
}

}  // namespace cli
