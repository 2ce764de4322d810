// The paint_ functions: each writes one command, a keyword line and one line
// per value, in the layout of the table below. In a command's lines, "$k"
// writes argument k as given, "#k" writes argument k as the colour integer
// trunc(v * 255), and "$a-b" / "#a-b" write arguments a..b; any other line is
// written as it stands.
//
// The replay reads values by position, so every value line is written: an
// argument that is neither a number nor a string (nil, a boolean, a table,
// missing) writes "0", as does a colour that is not a number. Strings have
// CR, LF and NUL replaced by spaces, so they cannot add lines (commands) of
// their own.
#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/lua/numbers.h"
#include "platform/lua/run_control.h"
#include "scripting/filter_run.h"
#include "scripting/paint_script.h"

namespace crv::scripting {
namespace {

struct PaintCommand {
  const char* function;
  const char* lines;  // separated by '\n'
};

constexpr PaintCommand kPaintCommands[] = {
    {"paint_stroke_start", "DrawStart\n$1\n$2\n-1\nSmoothPlot2\n0\n0\n0\n1\n0"},
    {"paint_stroke_pos", "SmoothPlot2\n$1\n$2\n$3\n0\n0"},
    {"paint_stroke_stop", "SmoothPlot2\n0\n0\n0\n0\n1\nDrawStop\n1"},
    {"paint_select_brush", "SelectBrush\n$1-3"},
    {"paint_brush_size", "SetBrushSize\n$1"},
    {"paint_brush_density", "SetBrushDensity\n$1"},
    {"paint_brush_opacity", "SetBrushOpacity\n$1"},
    {"paint_brush_color", "SetColor\n#1-3"},
    {"paint_set_color_banks", "SetColorBanks\n$1\n#2-13"},
    {"paint_line", "Line2\n$1-4"},
    {"paint_spline", "Spline\n$1-8"},
    {"paint_dab", "Dab\n$1-3"},
    {"paint_filter", "Filter\n$1-20"},
    {"paint_buffer_from_layer", "BufferFromLayer\n$1"},
    {"paint_buffer_to_layer", "BufferToLayer\n$1"},
    {"paint_buffer_copy", "BufferCopy\n$1-2"},
    {"paint_buffer_clear", "BufferClear\n$1"},
    {"paint_buffer_merge_layer", "BufferMergeLayer\n$1-3"},
    {"paint_buffer_from_mask", "BufferFromMask\n$1"},
    {"paint_buffer_to_mask", "BufferToMask\n$1"},
    {"paint_flip_horizontal", "ImageFlipHorizontal"},
    {"paint_flip_vertical", "ImageFlipVertical"},
    {"paint_clear_page", "ClearPage"},
    {"paint_fill_page", "FillPage"},
    {"paint_set_page", "SetPage\n$1-4"},
    {"paint_mask_on", "MaskOn\n$1"},
    {"paint_mask_clear", "MaskClear"},
    {"paint_mask_invert", "MaskInvert"},
    {"paint_create_from_mask", "ImageCreateFromMask"},
    {"paint_alpha_create_from_mask", "AlphaCreateFromMask"},
    {"paint_mask_create_from_image", "MaskCreateFromImage"},
    {"paint_mask_create_from_image_luma", "MaskCreateFromImageLuma"},
    {"paint_mask_create_from_alpha", "MaskCreateFromAlpha"},
    {"paint_flood_fill", "Flood Fill\n$1-7"},
    {"paint_rectangle", "Rectangle\n$1-8"},
    {"paint_ellipse", "Ellipse\n$1-8"},
    {"paint_text", "Text\n$1-10"},
    {"paint_gradient", "Gradient\n$1-18"},
    {"paint_mask_ellipse", "MaskEllipse\n$1-5"},
    {"paint_mask_rectangle", "MaskRectangle\n$1-5"},
    {"paint_mask_wand", "MaskWand\n$1-5"},
    {"paint_copy", "CopyTool\n$1-4"},
    {"paint_paste", "PasteTool2\n$1-5"},
    {"paint_warp", "Warp\n$1-6"},
    {"paint_rotate_brush", "RotateBrush\n$1-4"},
};

// One line; a file that would outgrow its cap ends the run.
void Line(lua_State* L, std::string_view text) {
  if (PaintLine(text)) return;
  platform::lua::RunControl* rc = gActiveRun != nullptr ? gActiveRun->control : nullptr;
  if (rc == nullptr) luaL_error(L, "paint script larger than 64 MiB");
  rc->Abort("paint script larger than 64 MiB");
  rc->Raise(L);
}

void Value(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TNUMBER: {
      char buffer[32];
      return Line(L, FormatNumber(lua_tonumber(L, idx), buffer));
    }
    case LUA_TSTRING: {
      size_t length;
      const char* s = lua_tolstring(L, idx, &length);
      std::string text(s, length);
      for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
      return Line(L, text);
    }
    default:
      return Line(L, "0");
  }
}

void Colour(lua_State* L, int idx) {
  const double v = lua_isnumber(L, idx) ? lua_tonumber(L, idx) : 0.0;
  char buffer[16];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, platform::lua::ClampToInt<int32_t>(v * 255.0));
  Line(L, std::string_view(buffer, size_t(r.ptr - buffer)));
}

// One line of a command's layout.
void Item(lua_State* L, std::string_view item) {
  if (item.empty() || (item[0] != '$' && item[0] != '#')) return Line(L, item);
  char* end;
  const long first = std::strtol(item.data() + 1, &end, 10);
  const long last = *end == '-' ? std::strtol(end + 1, nullptr, 10) : first;
  for (long k = first; k <= last; ++k) item[0] == '$' ? Value(L, int(k)) : Colour(L, int(k));
}

int WriteCommand(lua_State* L) {
  if (!PaintScriptOpen()) return 0;
  std::string_view lines = static_cast<const char*>(lua_touserdata(L, lua_upvalueindex(1)));
  while (!lines.empty()) {
    const size_t cut = lines.find('\n');
    Item(L, lines.substr(0, cut));
    lines = cut == std::string_view::npos ? std::string_view() : lines.substr(cut + 1);
  }
  return 0;
}

int PaintOpen(lua_State* L) {
  if (!OpenPaintScript()) return 0;
  for (const char* line : {"1554", "Description", "1", " ", "RandomSeed"}) Line(L, line);
  Value(L, 1);
  return 0;
}

int PaintClose(lua_State* L) {
  if (!PaintScriptOpen()) return 0;
  Line(L, "ScriptEnd");
  ClosePaintScript();
  return 0;
}

}  // namespace

void RegisterPaintFunctions(lua_State* L) {
  lua_register(L, "paint_open", PaintOpen);
  lua_register(L, "paint_close", PaintClose);
  for (const PaintCommand& c : kPaintCommands) {
    lua_pushlightuserdata(L, const_cast<char*>(c.lines));
    lua_pushcclosure(L, WriteCommand, 1);
    lua_setglobal(L, c.function);
  }
}

}  // namespace crv::scripting
