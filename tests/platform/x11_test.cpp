#include "platform/display/x11.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "corvane.h"
#include "display/window.h"
#include "support/wait.h"
#include "support/xvfb.h"

namespace {

namespace x11 = crv::platform::display;
using crv::test::DisplayEnv;
using crv::test::WaitFor;
using crv::test::Xvfb;

TEST(X11HeadlessTest, QuietWithoutADisplay) {
  DisplayEnv env;
  unsetenv("DISPLAY");
  EXPECT_EQ(CRV_RedrawWindow(reinterpret_cast<void*>(uintptr_t(0x200001))), 0);
  EXPECT_EQ(CRV_SetWindowRedraw(reinterpret_cast<void*>(uintptr_t(0x200001)), 1), 0);
  EXPECT_EQ(CRV_RedrawWindow(nullptr), 0);
  int calls = 0;
  x11::DisplayWatcher environmentDisplay(nullptr, [&] { ++calls; });
  EXPECT_FALSE(environmentDisplay.Watching());
  x11::DisplayWatcher missing(":987", [&] { ++calls; });
  EXPECT_FALSE(missing.Watching());
  EXPECT_EQ(calls, 0);
}

// Waits for the next Expose of window on c; false when none comes.
bool NextExpose(xcb_connection_t* c, xcb_window_t window) {
  return WaitFor([&] {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      const bool hit = (e->response_type & 0x7F) == XCB_EXPOSE &&
                       reinterpret_cast<xcb_expose_event_t*>(e)->window == window;
      std::free(e);
      if (hit) return true;
    }
    return false;
  });
}

void Drain(xcb_connection_t* c) {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
}

TEST(X11ServerTest, WatcherAndExposeUnderXvfb) {
  // Another server starting or stopping at the same moment can take the number
  // ours announced; a fresh server then picks another.
  std::optional<Xvfb> held;
  xcb_connection_t* c = nullptr;
  for (int attempt = 0; attempt < 3 && c == nullptr; ++attempt) {
    held.reset();
    held.emplace("640x480x24");
    if (!held->Installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (held->Name().empty()) continue;
    // The server announces its number as it starts listening; allow it a moment.
    xcb_connection_t* probe = nullptr;
    const bool up = WaitFor([&] {
      if (probe != nullptr) xcb_disconnect(probe);
      probe = xcb_connect(held->Name().c_str(), nullptr);
      return xcb_connection_has_error(probe) == 0;
    });
    if (up) {
      c = probe;
    } else {
      xcb_disconnect(probe);
    }
  }
  ASSERT_NE(c, nullptr) << "no Xvfb server could be reached";
  const Xvfb& server = *held;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

  // The watcher raises the engine's flag on a resources change and a RandR resize.
  CRV_IsDisplayChanged();
  std::atomic<int> changes{0};
  {
    x11::DisplayWatcher watcher(server.Name().c_str(), [&] {
      ++changes;
      crv::display::RaiseDisplayChanged();
    });
    ASSERT_TRUE(watcher.Watching());
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 16, "RESOURCE_MANAGER"), nullptr);
    ASSERT_NE(atom, nullptr);
    const char settings[] = "Xft.dpi:\t120\n";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_STRING, 8,
                        sizeof settings - 1, settings);
    std::free(atom);
    xcb_flush(c);
    // The watcher counts a notice before it raises the flag: wait on the flag itself.
    ASSERT_TRUE(WaitFor([&] { return CRV_IsDisplayChanged() == 1; }));
    EXPECT_EQ(CRV_IsDisplayChanged(), 0);  // read and cleared

    // An unrelated root property is not a display change.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, 4, "test");
    xcb_flush(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(changes.load(), 1);

    // RandR: switch the CRTC off, then shrink the screen (a monitor and a
    // resolution change); each notice raises the flag.
    std::free(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    xcb_randr_get_screen_resources_current_reply_t* resources =
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, screen->root), nullptr);
    ASSERT_NE(resources, nullptr);
    ASSERT_GT(xcb_randr_get_screen_resources_current_crtcs_length(resources), 0);
    const xcb_randr_crtc_t crtc = xcb_randr_get_screen_resources_current_crtcs(resources)[0];
    xcb_randr_set_crtc_config_reply_t* off = xcb_randr_set_crtc_config_reply(
        c,
        xcb_randr_set_crtc_config(c, crtc, XCB_CURRENT_TIME, resources->config_timestamp, 0, 0,
                                  XCB_NONE, XCB_RANDR_ROTATION_ROTATE_0, 0, nullptr),
        nullptr);
    std::free(resources);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->status, XCB_RANDR_SET_CONFIG_SUCCESS);
    std::free(off);
    ASSERT_TRUE(WaitFor([&] { return CRV_IsDisplayChanged() == 1; }));
    EXPECT_GE(changes.load(), 2);
    // One CRTC change may send several notices; let them land before the next step.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    CRV_IsDisplayChanged();
    const int beforeResize = changes.load();
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_randr_set_screen_size_checked(c, screen->root, 320, 240, 85, 64));
    EXPECT_EQ(error, nullptr);
    EXPECT_TRUE(WaitFor([&] { return CRV_IsDisplayChanged() == 1; }));
    EXPECT_GT(changes.load(), beforeResize);
    std::free(error);
  }  // the watcher's thread stops here

  // Window helpers through the environment's display.
  DisplayEnv env;
  setenv("DISPLAY", server.Name().c_str(), 1);
  const xcb_window_t window = xcb_generate_id(c), child = xcb_generate_id(c);
  const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 80, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, child, window, 10, 10, 20, 20, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_map_window(c, child);
  xcb_map_window(c, window);
  xcb_flush(c);
  ASSERT_TRUE(NextExpose(c, window));
  Drain(c);

  void* handle = reinterpret_cast<void*>(uintptr_t(window));
  EXPECT_EQ(CRV_RedrawWindow(handle), 1);
  EXPECT_TRUE(NextExpose(c, window));
  EXPECT_TRUE(NextExpose(c, child));  // children are exposed too
  Drain(c);
  EXPECT_EQ(CRV_SetWindowRedraw(handle, 0x100), 0);  // low byte 0: redraw stays off
  EXPECT_EQ(CRV_SetWindowRedraw(handle, 1), 1);
  EXPECT_TRUE(NextExpose(c, window));
  EXPECT_EQ(CRV_RedrawWindow(reinterpret_cast<void*>(uintptr_t(0x7FFFFF))), 0);  // no such window
  xcb_disconnect(c);
}

}  // namespace
