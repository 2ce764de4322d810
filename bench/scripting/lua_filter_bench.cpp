// A per-pixel invert script over a 2048 x 2048 page through get_rgb/set_rgb,
// against the same loop calling two do-nothing C functions in a plain state
// (the interpreter's own call cost, the floor for any host), and the cost of
// the run's bounds (the engine's run with the watchdog, a count hook, or none).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <string>

#include "bench_util.h"
#include "corvane.h"
#include "platform/lua/lua.h"
#include "scripting/lua_filter.h"
#include "scripting/scripting_state.h"

namespace {

constexpr int32_t kSide = 2048;
constexpr double kPixels = double(kSide) * kSide;

const char* kInvert = R"(
  for y = 0, height - 1 do
    for x = 0, width - 1 do
      local r, g, b = get_rgb(x, y)
      set_rgb(x, y, 1 - r, 1 - g, 1 - b)
    end
  end)";

std::string ScriptFile() {
  static std::string path = [] {
    char dir[] = "/tmp/corvane-lua-bench-XXXXXX";
    std::string p = std::string(mkdtemp(dir)) + "/invert.lua";
    std::ofstream(p) << kInvert;
    return p;
  }();
  return path;
}

void Page() {
  CRV_CreateImage(nullptr, kSide, kSide, 8, 0);
  CRV_CreateLayer(2, kSide, kSide);
  CRV_SetLayer(2);
  CRV_IPLAllocSrcBuffer32();
  CRV_IPLAllocDstBuffer32();
}

int Nothing3(lua_State* L) {
  lua_pushnumber(L, 0.25);
  lua_pushnumber(L, 0.5);
  lua_pushnumber(L, 0.75);
  return 3;
}
int Nothing0(lua_State*) { return 0; }

// The interpreter alone: the same script, C functions that do nothing.
double ReferenceSeconds() {
  lua_State* L = luaL_newstate();
  lua_register(L, "get_rgb", Nothing3);
  lua_register(L, "set_rgb", Nothing0);
  lua_pushnumber(L, kSide);
  lua_setglobal(L, "width");
  lua_pushnumber(L, kSide);
  lua_setglobal(L, "height");
  luaL_loadstring(L, kInvert);
  const double s = crv::bench::TimeSeconds([&] { lua_pcall(L, 0, 0, 0); });
  lua_close(L);
  return s;
}

void RunInvert(benchmark::State& state, int32_t hookInterval) {
  Page();
  crv::scripting::SetHookInterval(hookInterval);
  const std::string path = ScriptFile();
  double total = 0, reference = 0;
  for (auto _ : state) {
    const double s = crv::bench::TimeSeconds(
        [&] { CRV_LuaFilterRun(path.c_str(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); });
    reference += ReferenceSeconds();
    total += s;
    state.SetIterationTime(s);
  }
  crv::scripting::SetHookInterval(crv::scripting::kDefaultHookInterval);
  state.counters["Mpx_per_s"] = kPixels * double(state.iterations()) / total / 1e6;
  state.counters["x_bare_interpreter"] = total / reference;
  CRV_DeleteImage();
}

// The shipped bounds (the watchdog), a permanent count hook every 10000
// instructions, and no bounds at all: the reference of the bounds' overhead.
void BM_LuaInvertGetSetRgb(benchmark::State& state) { RunInvert(state, 0); }
void BM_LuaInvertGetSetRgbCountHook(benchmark::State& state) { RunInvert(state, 10000); }
void BM_LuaInvertGetSetRgbUnbounded(benchmark::State& state) { RunInvert(state, -1); }

BENCHMARK(BM_LuaInvertGetSetRgb)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaInvertGetSetRgbCountHook)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaInvertGetSetRgbUnbounded)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
