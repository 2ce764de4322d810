// get_/set_ hsv, hsl, lab and cmyk through the engine's colour models.
#include "core/colour.h"
#include "scripting/filter_functions.h"
#include "scripting/filter_run.h"

namespace crv::scripting {
namespace {

struct Rgb {
  int32_t r, g, b;
};

// The read pixel's colour; black off the page.
Rgb ReadRgb(lua_State* L) {
  // Reads from run->read while the setters write to the destination, so a script sees its own
  // change to a pixel only in single-buffer mode or after a flush or merge.
  const uint8_t* p = PixelAt(gActiveRun->read, L);
  if (p == nullptr) return {0, 0, 0};
  return {p[0], p[1], p[2]};
}

// Writes three bytes and leaves the pixel's alpha as it was; off the page the write is dropped
// without a script error.
void WriteRgb(lua_State* L, uint8_t r, uint8_t g, uint8_t b) {
  if (uint8_t* p = PixelAt(gActiveRun->destination, L)) p[0] = r, p[1] = g, p[2] = b;
}

// The result is the number of values pushed, which Lua takes as the count of returned results;
// they reach the script in list order.
int Push(lua_State* L, std::initializer_list<double> values) {
  for (double v : values) lua_pushnumber(L, v);
  return int(values.size());
}

double Arg(lua_State* L, int idx) { return lua_tonumber(L, idx); }

}  // namespace

int GetHsv(lua_State* L) {
  const Rgb c = ReadRgb(L);
  double h, s, v;
  core::RGBToHSV(c.r, c.g, c.b, h, s, v);
  return Push(L, {h, s, v});
}

// h kept to 0..359, s and v to 0..1.
int SetHsv(lua_State* L) {
  uint8_t r, g, b;
  // The colour values start at argument 3. A hue of 400 is held at 359 rather than wrapped to 40.
  core::HSVToRGB(ClampUnit(Arg(L, 3), 0, 359), ClampUnit(Arg(L, 4), 0, 1),
                 ClampUnit(Arg(L, 5), 0, 1), r, g, b);
  WriteRgb(L, r, g, b);
  return 0;
}

int GetHsl(lua_State* L) {
  const Rgb c = ReadRgb(L);
  double h, s, l;
  core::RGBToHSL(c.r, c.g, c.b, h, s, l);
  return Push(L, {h, s, l});
}

int SetHsl(lua_State* L) {
  uint8_t r, g, b;
  // Same limits as in SetHsv, with lightness in place of value.
  core::HSLToRGB(ClampUnit(Arg(L, 3), 0, 359), ClampUnit(Arg(L, 4), 0, 1),
                 ClampUnit(Arg(L, 5), 0, 1), r, g, b);
  WriteRgb(L, r, g, b);
  return 0;
}

int GetLab(lua_State* L) {
  const Rgb c = ReadRgb(L);
  double l, a, bb;
  core::RGBToLab(c.r, c.g, c.b, l, a, bb);
  return Push(L, {l, a, bb});
}

// Unclamped: the conversion keeps its bytes in range itself.
int SetLab(lua_State* L) {
  uint8_t r, g, b;
  core::LabToRGB(Arg(L, 3), Arg(L, 4), Arg(L, 5), r, g, b);
  WriteRgb(L, r, g, b);
  return 0;
}

int GetCmyk(lua_State* L) {
  const Rgb c = ReadRgb(L);
  // Named cc because c already holds the pixel.
  double cc, m, y, k;
  core::RGBToCMYK(c.r, c.g, c.b, cc, m, y, k);
  return Push(L, {cc, m, y, k});
}

int SetCmyk(lua_State* L) {
  uint8_t r, g, b;
  // All four inks are handed on as the script gave them, without the clamping used for hsv and
  // hsl.
  core::CMYKToRGB(Arg(L, 3), Arg(L, 4), Arg(L, 5), Arg(L, 6), r, g, b);
  WriteRgb(L, r, g, b);
  return 0;
}

}  // namespace crv::scripting
