/*
 * Decides when a script run must end and turns that into a Lua error. A watchdog thread, or a
 * count hook where none is used, checks the bounds. The watchdog only records the cause in
 * tripped_ and installs a hook; the script's own thread then picks the cause up in Poll and raises
 * it. The hook finds its control through a thread-local pointer, so an ActiveScope must be alive
 * on the thread that runs the script.
 */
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

RunControl::~RunControl() { Disarm(); }

const char* RunControl::CheckLocked() {
  if (limits_.cancel != nullptr && limits_.cancel->load(std::memory_order_relaxed))
    return kCancelled;
  // While paused, only the cancel flag can trip: the deadlines are stale until ResumeClock moves
  // them.
  if (pauseDepth_ > 0) return nullptr;
  const Clock::time_point now = Clock::now();
  if (now >= deadline_) return kOutOfTime;
  if (limits_.escapePresses != nullptr && !escapeSeen_ &&
      limits_.escapePresses->load(std::memory_order_relaxed) != escapesAtStart_) {
    escapeSeen_ = true;
    escapeDeadline_ = now + std::chrono::milliseconds(limits_.escapeGraceMillis);
  }
  // With a grace of 1000 ms, a press noticed at 5000 ms cancels from 6000 ms on, unless the budget
  // ends first.
  if (escapeSeen_ && now >= escapeDeadline_) return kCancelled;
  return nullptr;
}

bool RunControl::Poll() {
  if (Aborting()) return true;
  const char* text = tripped_.load(std::memory_order_acquire);
  // With a watchdog running, a poll costs one atomic read and takes no lock.
  if (text == nullptr && !watchdog_.joinable()) {
    std::lock_guard lock(mutex_);
    text = CheckLocked();
  }
  if (text != nullptr) Abort(text);
  return Aborting();
}

void RunControl::Arm(lua_State* L) {
  running_ = L;
  if (limits_.hookInterval > 0) return InstallCountHook(L, limits_.hookInterval);
  if (limits_.hookInterval < 0) return;
  try {
    watchdog_ = std::thread([this] { Watch(); });
  } catch (const std::system_error&) {
    InstallCountHook(L, 10000);  // no thread to be had: poll from the interpreter
  }
}

void RunControl::Disarm() {
  if (!watchdog_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // Joined after the lock is released, since Watch needs the mutex to wake and see stop_.
  watchdog_.join();
}

void RunControl::SetRunning(lua_State* L) {
  std::lock_guard lock(mutex_);
  running_ = L;
  // Hooks belong to one Lua thread, so a trip that hooked the previous coroutine must be repeated
  // on this one.
  if (tripped_.load() != nullptr && watchdog_.joinable())
    lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
}

// Checks the bounds every few milliseconds; once one trips, the running Lua
// thread gets a count hook at every instruction, which raises the abort (the
// interpreter's hook setting is meant to be called asynchronously).
void RunControl::Watch() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    wake_.wait_for(lock, std::chrono::milliseconds(5));
    if (stop_) break;
    const char* text = tripped_.load();
    if (text == nullptr) text = CheckLocked();
    if (text == nullptr) continue;
    // Stored before the hook goes in, so the first hooked poll already finds the cause.
    tripped_.store(text, std::memory_order_release);
    if (running_ != nullptr) lua_sethook(running_, CountHook, LUA_MASKCOUNT, 1);
  }
}

void RunControl::Abort(const char* text) {
  if (abortText_ == nullptr) abortText_ = text;
}

void RunControl::Raise(lua_State* L) {
  // From now on every instruction polls, so an error handler that runs Lua
  // code cannot get far either.
  if (limits_.hookInterval >= 0) lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
  luaL_error(L, "%s", AbortText());
  __builtin_unreachable();
}

void RunControl::PauseClock() {
  std::lock_guard lock(mutex_);
  if (pauseDepth_++ == 0) pausedAt_ = Clock::now();
}

void RunControl::ResumeClock() {
  std::lock_guard lock(mutex_);
  if (pauseDepth_ > 0 && --pauseDepth_ == 0) {
    const Clock::duration paused = Clock::now() - pausedAt_;
    // A deadline at 30000 ms with a pause from 2000 to 7000 ms moves to 35000 ms.
    deadline_ += paused;
    if (escapeSeen_) escapeDeadline_ += paused;
  }
}

bool RunControl::Grow(size_t bytes) {
  // The first test keeps the subtraction from going negative. With a limit of 100 and 90 used, 10
  // bytes fit and 11 do not.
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
