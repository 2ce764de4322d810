// The Escape key read from the X server's key map: presses made with the X
// test extension on a server of the test's own reach the watch.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/display/x11.h"
#include "support/wait.h"
#include "support/x_keyboard.h"
#include "support/xvfb.h"

namespace {

namespace x11 = crv::platform::display;
using crv::test::DisplayEnv;
using crv::test::Keyboard;
using crv::test::WaitFor;
using crv::test::Xvfb;

TEST(EscapeKeyWatch, QuietWithoutADisplay) {
  DisplayEnv env;
  unsetenv("DISPLAY");
  std::atomic<int> presses{0};
  x11::EscapeKeyWatch none(nullptr, [&] { ++presses; });
  EXPECT_FALSE(none.Watching());
  x11::EscapeKeyWatch missing(":987", [&] { ++presses; });
  EXPECT_FALSE(missing.Watching());
  EXPECT_EQ(presses, 0);
}

TEST(EscapeKeyWatch, CountsEachPressOnce) {
  Xvfb server;
  if (!server.Installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(server.Running());
  Keyboard keyboard(server.Name());
  ASSERT_TRUE(keyboard.Ready());
  keyboard.Key(true);  // held before the watch starts: not a press
  std::atomic<int> presses{0};
  x11::EscapeKeyWatch watch(server.Name().c_str(), [&] { ++presses; });
  ASSERT_TRUE(watch.Watching());
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(presses, 0);
  for (int n = 1; n <= 2; ++n) {
    keyboard.Key(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the watch sees it up
    keyboard.Key(true);
    EXPECT_TRUE(WaitFor([&] { return presses == n; })) << "press " << n;
  }
  keyboard.Key(false);
}

}  // namespace
