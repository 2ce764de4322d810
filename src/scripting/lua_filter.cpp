#include "scripting/lua_filter.h"

#include <cstring>
#include <string>

#include "core/engine_state.h"
#include "core/errors.h"
#include "core/transfer.h"
#include "platform/display/x11.h"
#include "platform/lua/run_control.h"
#include "platform/lua/sandbox.h"
#include "platform/system/stack_thread.h"
#include "processing/buffers.h"
#include "scripting/filter_run.h"
#include "scripting/paint_script.h"

namespace crv::scripting {
namespace {

namespace lua = platform::lua;

ScriptingState& S() { return Engine().scripting; }

struct Registration {
  const FilterArgs* args;
  int32_t width, height;
};

int RegisterAll(lua_State* L) {
  const auto* r = static_cast<const Registration*>(lua_touserdata(L, 1));
  RegisterFilterScriptApi(L, *r->args, r->width, r->height);
  return 0;
}

// print() in a script: the host's debug channel.
void PrintToDebug(void* context, const char* text, size_t) {
  ScriptingState& s = S();
  if (s.debugCallback == nullptr) return;
  auto* run = static_cast<FilterRun*>(context);
  run->control->PauseClock();
  run->host->Call([&] { s.debugCallback(text, s.debugUser); });
  run->control->ResumeClock();
}

// On the script thread: builds the state, loads and calls the chunk. False
// with the error text when anything failed.
bool RunScript(const char* path, const FilterArgs& args, FilterRun& run, std::string& error) {
  lua_State* L = lua::NewSandbox(*run.control);
  if (L == nullptr) {
    error = "the interpreter could not be started";
    return false;
  }
  run.control->Arm(L);
  Registration reg{&args, run.width, run.height};
  bool ok = lua_cpcall(L, RegisterAll, &reg) == 0;
  if (!ok) {
    error = lua::ErrorText(L, -1);
  } else if (!lua::LoadScriptFile(L, path, error)) {
    ok = false;
  } else if (lua_pcall(L, 0, 1, 0) != 0) {
    ok = false;
    error = lua::ErrorText(L, -1);
  }
  // A bound's own text, when the error met on the way was its consequence
  // (the interpreter's "not enough memory", an error handler's failure).
  if (run.control->Aborting() && error.find(run.control->AbortText()) == std::string::npos) {
    ok = false;
    error = run.control->AbortText();
  }
  run.control->Disarm();
  lua_close(L);
  return ok;
}

void Report(const std::string& error) {
  const std::string text = std::string(kScriptErrorCaption) + ": " + error;
  core::SetLastError(text.c_str());
  ScriptingState& s = S();
  if (s.messageCallback != nullptr)
    s.messageCallback(error.c_str(), kScriptErrorCaption, s.messageUser);
}

}  // namespace

bool LuaFilterRun(const char* path, const FilterArgs& args) {
  ScriptingState& s = S();
  if (s.running) {
    core::SetLastError("Lua Script Error: a script is already running");
    return false;
  }
  processing::ProcessingState& p = Engine().processing;
  uint8_t* source = processing::PageBuffer(p.source32, 4);
  uint8_t* destination = processing::PageBuffer(p.destination32, 4);
  if (source == nullptr || destination == nullptr) return false;
  const int32_t width = Engine().core.pageWidth, height = Engine().core.pageHeight;

  s.singleBuffer = 0;
  std::memcpy(destination, source, size_t(width) * size_t(height) * 4);

  FilterRun run{source, destination, source, width, height};
  lua::RunLimits limits;
  limits.memoryBytes = int64_t(s.memoryLimitMiB) << 20;
  limits.budgetMillis = s.timeBudgetMs;
  s.cancelRequested = false;
  limits.cancel = &s.cancelRequested;
  limits.escapePresses = &s.escapePresses;
  limits.hookInterval = s.hookInterval;
  limits.randomSeed = uint64_t(uint32_t(Engine().core.randomSeed));
  limits.print = PrintToDebug;
  limits.printContext = &run;
  lua::RunControl control(limits);
  HostChannel host(true);
  run.control = &control;
  run.host = &host;

  bool ok = false;
  std::string error;
  const bool hasPath = path != nullptr;
  auto job = [&] {
    lua::ActiveScope scope(&control);
    gActiveRun = &run;
    try {
      if (hasPath)
        ok = RunScript(path, args, run, error);
      else
        error = "no script file given";
    } catch (...) {  // nothing may leave the script thread
      ok = false;
      error = "the script could not be run";
    }
    gActiveRun = nullptr;
    host.Finish();
  };
  // The key on the display, read while the script runs (the host's
  // CRV_PressEscape works with or without it).
  const platform::display::EscapeKeyWatch escapeKey(nullptr, [] { PressEscape(); });
  s.running = true;
  if (!platform::RunOnStack(platform::kScriptStackBytes, job, [&] { host.Serve(); })) {
    host.SetThreaded(false);  // no thread to be had: run here, on the host's stack
    job();
  }
  s.running = false;

  if (ok) {
    core::LoadRGBA32(destination, width * 4, true);
    if (s.singleBuffer != 0) std::memcpy(source, destination, size_t(width) * size_t(height) * 4);
  } else {
    Report(error);
  }
  ClosePaintScript();  // a file left open ends without its closing keyword
  return ok;
}

void PressEscape() {
  S().escapePressed = true;
  S().escapePresses.fetch_add(1);
}

void SetTimeBudget(int32_t milliseconds) {
  S().timeBudgetMs = milliseconds > 0 ? milliseconds : kDefaultTimeBudgetMs;
}

void SetMemoryLimit(int32_t megabytes) {
  S().memoryLimitMiB = megabytes > 0 && megabytes <= 65536 ? megabytes : kDefaultMemoryLimitMiB;
}

void SetHookInterval(int32_t instructions) {
  S().hookInterval = instructions > 0 ? instructions : 0;
}

}  // namespace crv::scripting
