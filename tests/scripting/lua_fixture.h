// A small page with a known current layer and both processing buffers, and a
// way to run a script text through CRV_LuaFilterRun while collecting what the
// host is told (message boxes, debug lines).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"

namespace crv_test {

// What the host callbacks received, in order of arrival. The list grows over all runs of a test,
// so indices count from the start of the test and not of the last run.
struct HostLog {
  std::vector<std::pair<std::string, std::string>> messages;  // text, caption
  std::vector<std::string> debug;
  // A plain function pointer, so tests can assign only lambdas without captures.
  void (*onDebug)() = nullptr;  // runs inside the debug callback
};

class LuaFixture : public ::testing::Test {
 protected:
  static constexpr int32_t W = 8, H = 6;

  // The order matters: the layer is created, selected and loaded before the processing buffers are
  // allocated, and the callbacks are registered last.
  void SetUp() override {
    CRV_CreateImage(nullptr, W, H, 8, 0);
    ASSERT_EQ(CRV_CreateLayer(2, W, H), 1);
    CRV_SetLayer(2);
    initial_.resize(W * H * 4);
    // Gives neighbouring bytes different values, wrapping at 256: byte 37 is 37 * 7 + 3 = 262,
    // stored as 6. The next loop then makes each pixel opaque.
    for (size_t i = 0; i < initial_.size(); ++i) initial_[i] = uint8_t(i * 7 + 3);
    for (size_t i = 3; i < initial_.size(); i += 4) initial_[i] = 255;
    CRV_LoadRGBA32(initial_.data(), W * 4, 0);
    CRV_IPLAllocSrcBuffer32();
    CRV_IPLAllocDstBuffer32();
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char dirTemplate[] = "/tmp/corvane-lua-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    dir_ = dirTemplate;
    // The start folder is engine state that outlives the page; TearDown puts this copy back.
    std::strcpy(savedStartDir_, crv::Engine().core.startDir);
    CRV_SetLuaMessageCallback(&OnMessage, &log_);
    CRV_SetLuaDebugCallback(&OnDebug, &log_);
    CRV_SetLuaTimeBudget(2000);
  }

  void TearDown() override {
    // The callbacks hold a pointer to log_, which dies with the fixture, so they are removed here.
    CRV_SetLuaMessageCallback(nullptr, nullptr);
    CRV_SetLuaDebugCallback(nullptr, nullptr);
    CRV_SetLuaTimeBudget(0);
    CRV_SetLuaMemoryLimit(0);
    // A press that no script has read would otherwise be seen by the next test.
    crv::Engine().scripting.escapePressed = false;
    CRV_SetStartDir(savedStartDir_);
    CRV_DeleteImage();
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the path is used. Binary mode keeps bytecode and line ends as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs the script; true when it ended without a script error.
  bool Run(const std::string& script, int32_t variant = 0, int32_t slider1 = 0, int32_t style1 = 0,
           int32_t flag1 = 0, int32_t flag2 = 0) {
    return RunFile(WriteFile("script.lua", script), variant, slider1, style1, flag1, flag2);
  }

  // Judges a run by the message boxes it adds: errors are those captioned "Lua Script Error"
  // beyond the ones already logged. A run may report one at most, and boxes the script opens under
  // other captions do not count.
  bool RunFile(const std::string& path, int32_t variant = 0, int32_t slider1 = 0,
               int32_t style1 = 0, int32_t flag1 = 0, int32_t flag2 = 0) {
    const size_t before = log_.messages.size();
    CRV_LuaFilterRun(path.c_str(), variant, slider1, 0, 0, 0, 0, 0, style1, 0, flag1, flag2, 0, 0,
                     0, 0);
    const size_t errors = ErrorCount() - ErrorsBefore(before);
    EXPECT_LE(errors, 1u);
    return errors == 0;
  }

  // Counts the script errors among the first n messages.
  size_t ErrorsBefore(size_t n) const {
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) count += log_.messages[i].second == "Lua Script Error";
    return count;
  }
  size_t ErrorCount() const { return ErrorsBefore(log_.messages.size()); }
  // Text of the newest script error, or an empty string if there was none; it may stem from an
  // earlier run.
  std::string LastErrorText() const {
    for (auto it = log_.messages.rbegin(); it != log_.messages.rend(); ++it)
      if (it->second == "Lua Script Error") return it->first;
    return "";
  }

  std::vector<uint8_t> Layer() {
    std::vector<uint8_t> out(W * H * 4);
    CRV_GetRGBA32(out.data(), W * 4);
    return out;
  }
  // Reads the pointer from the engine on each call, so it stays right after a buffer has been
  // allocated again.
  const uint8_t* Source() const { return crv::Engine().processing.source32.pixels; }
  const uint8_t* Destination() const { return crv::Engine().processing.destination32.pixels; }

  static void OnMessage(const char* text, const char* caption, void* user) {
    static_cast<HostLog*>(user)->messages.emplace_back(text, caption);
  }
  static void OnDebug(const char* text, void* user) {
    auto* log = static_cast<HostLog*>(user);
    log->debug.emplace_back(text);
    // Called after the line is stored, still inside the running script, which lets a test cancel
    // or press Escape in mid-run.
    if (log->onDebug) log->onDebug();
  }

  std::vector<uint8_t> initial_;
  std::string dir_;
  HostLog log_;
  char savedStartDir_[1024] = {};
};

}  // namespace crv_test
