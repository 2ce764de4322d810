#include "platform/lua/run_control.h"

namespace crv::platform::lua {
namespace {

thread_local RunControl* tActive = nullptr;

constexpr const char* kCancelled = "script cancelled";
constexpr const char* kOutOfTime = "script ran out of time";

void CountHook(lua_State* L, lua_Debug*) { PollOrRaise(L); }

}  // namespace

RunControl::RunControl(const RunLimits& limits)
    : limits_(limits), deadline_(Clock::now() + std::chrono::milliseconds(limits.budgetMillis)) {
  rngState = limits.randomSeed;
  if (limits.escapePresses != nullptr) escapesAtStart_ = limits.escapePresses->load();
}

bool RunControl::Poll() {
  if (Aborting()) return true;
  if (limits_.cancel != nullptr && limits_.cancel->load(std::memory_order_relaxed)) {
    Abort(kCancelled);
    return true;
  }
  if (pauseDepth_ > 0) return false;
  const Clock::time_point now = Clock::now();
  if (now >= deadline_) Abort(kOutOfTime);
  if (limits_.escapePresses != nullptr && !escapeSeen_ &&
      limits_.escapePresses->load(std::memory_order_relaxed) != escapesAtStart_) {
    escapeSeen_ = true;
    escapeDeadline_ = now + std::chrono::milliseconds(limits_.escapeGraceMillis);
  }
  if (escapeSeen_ && now >= escapeDeadline_) Abort(kCancelled);
  return Aborting();
}

void RunControl::Abort(const char* text) {
  if (abortText_ == nullptr) abortText_ = text;
}

void RunControl::Raise(lua_State* L) {
  // From now on every instruction polls, so an error handler that runs Lua
  // code cannot get far either.
  if (limits_.hookInterval > 0) lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
  luaL_error(L, "%s", AbortText());
  __builtin_unreachable();
}

void RunControl::PauseClock() {
  if (pauseDepth_++ == 0) pausedAt_ = Clock::now();
}

void RunControl::ResumeClock() {
  if (pauseDepth_ > 0 && --pauseDepth_ == 0) deadline_ += Clock::now() - pausedAt_;
}

bool RunControl::Grow(size_t bytes) {
  if (bytes > size_t(limits_.memoryBytes) || used_ > limits_.memoryBytes - int64_t(bytes)) {
    Abort("script exceeded its memory limit");
    return false;
  }
  used_ += int64_t(bytes);
  return true;
}

RunControl* ActiveControl() { return tActive; }

ActiveScope::ActiveScope(RunControl* control) : previous_(tActive) { tActive = control; }
ActiveScope::~ActiveScope() { tActive = previous_; }

void PollOrRaise(lua_State* L) {
  RunControl* rc = tActive;
  if (rc != nullptr && rc->Poll()) rc->Raise(L);
}

void InstallCountHook(lua_State* L, int32_t interval) {
  if (interval > 0) lua_sethook(L, CountHook, LUA_MASKCOUNT, interval);
}

}  // namespace crv::platform::lua
