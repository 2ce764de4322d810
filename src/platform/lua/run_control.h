// What bounds one script run: a cancel flag, Escape, a wall-clock budget and a
// memory cap, shared by the watchdog and the count hook it installs, the
// allocator, the bounded pattern matcher and the protected-call wrappers. A
// run that trips any bound is aborting for good: every later poll raises
// again, so no pcall can swallow the abort.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/lua/lua.h"

namespace crv::platform::lua {

constexpr int32_t kMaxCoroutineDepth = 64;
constexpr int32_t kWatchdog = 0;
constexpr int32_t kUnbounded = -1;

// Text sink for print (the host's debug channel).
using TextSink = void (*)(void* context, const char* text, size_t length);

struct RunLimits {
  int64_t memoryBytes = int64_t(256) << 20;
  int64_t budgetMillis = 30000;
  const std::atomic<bool>* cancel = nullptr;  // set from any thread
  // Escape presses, counted from any thread: after one, the script has the
  // grace time to finish by itself (it may poll the key), then it is cancelled.
  const std::atomic<uint32_t>* escapePresses = nullptr;
  int64_t escapeGraceMillis = 1000;
  // How the interpreter is interrupted. kWatchdog: a thread checks the bounds
  // every few milliseconds and only then installs the count hook, so running
  // costs nothing per instruction. A positive count: a permanent hook that
  // polls every that many instructions (8-9 % slower: the interpreter counts
  // down at every instruction). kUnbounded: nothing (benchmarks only).
  int32_t hookInterval = 0;
  uint64_t randomSeed = 0;  // of math.random's per-run generator
  TextSink print = nullptr;
  void* printContext = nullptr;
};

class RunControl {
 public:
  explicit RunControl(const RunLimits& limits);
  ~RunControl();
  RunControl(const RunControl&) = delete;
  RunControl& operator=(const RunControl&) = delete;

  // Arms the bounds on a new state: the watchdog thread or the count hook.
  void Arm(lua_State* L);
  // Stops the watchdog; before the state is closed.
  void Disarm();
  // The Lua thread executing now (the watchdog interrupts that one).
  void SetRunning(lua_State* L);

  // True when the run must end (cancelled, out of time, or already aborting).
  bool Poll();
  bool Aborting() const { return abortText_ != nullptr; }
  const char* AbortText() const { return abortText_ != nullptr ? abortText_ : ""; }
  // Marks the run as aborting; the first cause's text is kept.
  void Abort(const char* text);
  // Raises the abort as a Lua error on L, with the count hook at every instruction.
  [[noreturn]] void Raise(lua_State* L);

  // Host callbacks run with the clock stopped: a modal box does not use up the budget.
  void PauseClock();
  void ResumeClock();

  // Memory accounting of the capped allocator.
  bool Grow(size_t bytes);
  void Shrink(size_t bytes) { used_ -= int64_t(bytes); }
  int64_t Used() const { return used_; }

  const RunLimits& limits() const { return limits_; }
  int32_t coroutineDepth = 0;
  uint64_t rngState = 0;

 private:
  using Clock = std::chrono::steady_clock;
  const char* CheckLocked();  // the bound that trips now, or null
  void Watch();

  RunLimits limits_;
  std::mutex mutex_;  // the clock, the escape state and running_
  std::condition_variable wake_;
  std::thread watchdog_;
  bool stop_ = false;
  lua_State* running_ = nullptr;
  std::atomic<const char*> tripped_{nullptr};
  Clock::time_point deadline_;
  Clock::time_point pausedAt_;
  Clock::time_point escapeDeadline_{};
  uint32_t escapesAtStart_ = 0;
  bool escapeSeen_ = false;
  int32_t pauseDepth_ = 0;
  int64_t used_ = 0;
  const char* abortText_ = nullptr;
};

// The control of the run on the calling thread, or null outside a run.
RunControl* ActiveControl();

// Makes a control the calling thread's active one for its lifetime.
class ActiveScope {
 public:
  explicit ActiveScope(RunControl* control);
  ~ActiveScope();
  ActiveScope(const ActiveScope&) = delete;
  ActiveScope& operator=(const ActiveScope&) = delete;

 private:
  RunControl* previous_;
};

// Polls the active control and raises its abort on L when the run must end.
void PollOrRaise(lua_State* L);
// The count hook that polls every interval instructions (none for 0).
void InstallCountHook(lua_State* L, int32_t interval);

}  // namespace crv::platform::lua
