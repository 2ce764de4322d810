// Lua filter scripts and their host settings.
#include "core/engine_state.h"
#include "corvane.h"
#include "exports/guard.h"
#include "scripting/lua_filter.h"

using namespace crv;
using crv::exports::Guard;

namespace {

scripting::ScriptingState& S() { return Engine().scripting; }

}  // namespace

extern "C" {

void CRV_LuaFilterRun(const char* scriptPath, int32_t variant, int32_t slider1, int32_t slider2,
                      int32_t slider3, int32_t slider4, int32_t slider5, int32_t slider6,
                      int32_t style1, int32_t style2, int32_t flag1, int32_t flag2, int32_t flag3,
                      int32_t flag4, int32_t flag5, int32_t flag6) {
  Guard("LuaFilterRun Excpt", [&] {
    const scripting::FilterArgs args{variant,
                                     {slider1, slider2, slider3, slider4, slider5, slider6},
                                     {style1, style2},
                                     {flag1, flag2, flag3, flag4, flag5, flag6}};
    scripting::LuaFilterRun(scriptPath, args);
  });
}

void CRV_SetLuaMessageCallback(CRV_LuaMessageCallback callback, void* user) {
  S().messageCallback = callback;
  S().messageUser = user;
}

void CRV_SetLuaDebugCallback(CRV_LuaDebugCallback callback, void* user) {
  S().debugCallback = callback;
  S().debugUser = user;
}

void CRV_SetLuaTimeBudget(int32_t milliseconds) { scripting::SetTimeBudget(milliseconds); }

void CRV_SetLuaMemoryLimit(int32_t megabytes) { scripting::SetMemoryLimit(megabytes); }

void CRV_CancelLuaFilter(void) { S().cancelRequested = true; }

void CRV_PressEscape(void) { scripting::PressEscape(); }

}  // extern "C"
