// The script functions that reach beyond the two buffers: the tool's colours,
// flush and merge into the current layer, single-buffer mode and the host.
#include <cstring>
#include <exception>

#include "compositing/merge.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/transfer.h"
#include "processing/adjust.h"
#include "scripting/filter_functions.h"
#include "scripting/filter_run.h"

namespace crv::scripting {
namespace {

ScriptingState& S() { return Engine().scripting; }

size_t PageBytes(const FilterRun& run) { return size_t(run.width) * size_t(run.height) * 4; }

// The high bytes of a 16-bit colour, each / 255.
int PushColour(lua_State* L, const brush::Colour64& c) {
  lua_pushnumber(L, ((c.r >> 8) & 0xFF) / 255.0);
  lua_pushnumber(L, ((c.g >> 8) & 0xFF) / 255.0);
  lua_pushnumber(L, ((c.b >> 8) & 0xFF) / 255.0);
  return 3;
}

const brush::ToolSettings& Tool() { return Engine().brush.tool; }

// Runs an engine step inside a script function: a C++ failure becomes a
// script error instead of crossing the interpreter.
template <class F>
void EngineStep(lua_State* L, const char* what, F&& step) {
  bool failed = false;
  try {
    step();
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed) luaL_error(L, "%s failed", what);
}

// A text argument; anything that is not a string or a number is empty.
const char* TextArg(lua_State* L, int idx) {
  const char* text = lua_isstring(L, idx) ? lua_tostring(L, idx) : nullptr;
  return text != nullptr ? text : "";
}

}  // namespace

int GetColor(lua_State* L) { return PushColour(L, Tool().dabColor); }
int GetColor1(lua_State* L) { return PushColour(L, Tool().colorBanks[0]); }
int GetColor2(lua_State* L) { return PushColour(L, Tool().colorBanks[1]); }
int GetColor3(lua_State* L) { return PushColour(L, Tool().colorBanks[2]); }
int GetColor4(lua_State* L) { return PushColour(L, Tool().colorBanks[3]); }

// The destination into the current layer through the selection; the source
// then equals the destination.
int Flush(lua_State* L) {
  FilterRun& run = *gActiveRun;
  EngineStep(L, "flush", [&] {
    core::LoadRGBA32(run.destination, run.width * 4, true);
    std::memcpy(run.source, run.destination, PageBytes(run));
  });
  return 0;
}

// merge(mode, amount): the destination's alpha is weighed by the selection,
// merged into the current layer with blend mode trunc(mode) and opacity
// trunc(amount * 255) (kept to 0..255), and both buffers are reloaded from
// the layer, so the final load of the run keeps the merged result.
int Merge(lua_State* L) {
  FilterRun& run = *gActiveRun;
  const int32_t mode = Coordinate(lua_tonumber(L, 1));
  const int32_t opacity = ColourByte(lua_tonumber(L, 2));
  EngineStep(L, "merge", [&] {
    core::LayerSlot* layer = core::CurrentPageLayer();
    if (layer == nullptr) return;
    processing::AdjustRGBA32ByMaskAndTexture(run.destination, run.width, run.height);
    compositing::MergeRGBA32Into(run.destination, layer->pixels, mode, 0, opacity,
                                 layer->alphaLocked != 0);
    core::GetRGBA32(run.source, run.width * 4);
    std::memcpy(run.destination, run.source, PageBytes(run));
  });
  return 0;
}

int SingleBuffer(lua_State* L) {
  FilterRun& run = *gActiveRun;
  S().singleBuffer = lua_toboolean(L, 1) ? 1 : 0;
  run.read = S().singleBuffer != 0 ? run.destination : run.source;
  return 0;
}

int Progress(lua_State*) { return 0; }

// message_box(text, caption): the host's message callback, on the host's
// thread, with the run's clock stopped; nothing without a callback.
int MessageBox(lua_State* L) {
  const char* text = TextArg(L, 1);
  const char* caption = TextArg(L, 2);
  ScriptingState& s = S();
  if (s.messageCallback == nullptr) return 0;
  FilterRun& run = *gActiveRun;
  run.control->PauseClock();
  run.host->Call([&] { s.messageCallback(text, caption, s.messageUser); });
  run.control->ResumeClock();
  return 0;
}

// 1 when Escape was pressed since the previous query, else 0 (a number).
int IsEscape(lua_State* L) {
  lua_pushinteger(L, S().escapePressed.exchange(false) ? 1 : 0);
  return 1;
}

int OutputDebugString(lua_State* L) {
  const char* text = TextArg(L, 1);
  ScriptingState& s = S();
  if (s.debugCallback == nullptr) return 0;
  FilterRun& run = *gActiveRun;
  run.control->PauseClock();
  run.host->Call([&] { s.debugCallback(text, s.debugUser); });
  run.control->ResumeClock();
  return 0;
}

}  // namespace crv::scripting
