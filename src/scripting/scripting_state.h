// The scripting record (Lua filter host, paint script writer).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace crv::scripting {

// Host callbacks: the text and caption of a message box, or a debug line.
using MessageCallback = void (*)(const char* text, const char* caption, void* user);
using DebugCallback = void (*)(const char* text, void* user);

constexpr int32_t kDefaultTimeBudgetMs = 30000;
constexpr int32_t kDefaultMemoryLimitMiB = 256;
constexpr int32_t kDefaultHookInterval = 0;  // platform::lua::kWatchdog

// The open paint script: a file descriptor and the lines not yet written.
struct PaintScriptFile {
  int fd = -1;
  std::string pending;
  int64_t bytes = 0;  // written and pending
};

struct ScriptingState {
  uint8_t singleBuffer = 0;  // reads come from the destination buffer
  PaintScriptFile paintScriptFile;
  bool running = false;  // a run is in progress (callbacks must not start another)

  MessageCallback messageCallback = nullptr;
  void* messageUser = nullptr;
  DebugCallback debugCallback = nullptr;
  void* debugUser = nullptr;

  // Bounds of every run.
  int32_t timeBudgetMs = kDefaultTimeBudgetMs;
  int32_t memoryLimitMiB = kDefaultMemoryLimitMiB;
  int32_t hookInterval = kDefaultHookInterval;  // test hook: > 0 a permanent count hook, < 0 none

  // Set from any thread: the host's cancel request and Escape key presses.
  std::atomic<bool> cancelRequested{false};
  std::atomic<bool> escapePressed{false};  // since is_escape last asked
  std::atomic<uint32_t> escapePresses{0};  // every press, for the runs' bounds
};

}  // namespace crv::scripting
