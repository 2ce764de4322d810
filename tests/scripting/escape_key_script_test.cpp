// A script that waits for Escape ends by itself once the key is pressed on
// the X display: the key reaches is_escape() without the host's help.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "scripting/lua_fixture.h"
#include "support/x_keyboard.h"
#include "support/xvfb.h"

namespace crv_test {
namespace {

using LuaEscapeKey = LuaFixture;

TEST_F(LuaEscapeKey, ADisplayPressReachesIsEscape) {
  crv::test::Xvfb server;
  if (!server.Installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(server.Running());
  crv::test::Keyboard keyboard(server.Name());
  ASSERT_TRUE(keyboard.Ready());
  crv::test::DisplayEnv env;
  setenv("DISPLAY", server.Name().c_str(), 1);
  std::atomic<bool> stop{false};
  std::thread presser([&] {
    while (!stop) {  // until the script has seen a press
      keyboard.Key(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      keyboard.Key(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const bool ok = Run("while is_escape() == 0 do end\nset_rgb(0, 0, 1, 0, 1)\n");
  stop = true;
  presser.join();
  ASSERT_TRUE(ok);
  const auto layer = Layer();
  EXPECT_EQ(layer[0], 255);
  EXPECT_EQ(layer[1], 0);
  EXPECT_EQ(layer[2], 255);
}

}  // namespace
}  // namespace crv_test
