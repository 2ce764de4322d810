// Presses and releases Escape on an X server of the test's own with the X
// test extension, as a painter's keyboard would.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace crv::test {

// A connection that presses and releases Escape on the server.
class Keyboard {
 public:
  explicit Keyboard(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(c_) != 0) return;
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, count), nullptr);
    if (map == nullptr) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(map) && escape_ == 0; ++i)
      if (syms[i] == 0xFF1B) escape_ = uint8_t(setup->min_keycode + i / map->keysyms_per_keycode);
    std::free(map);
  }
  ~Keyboard() { xcb_disconnect(c_); }
  bool Ready() const { return escape_ != 0; }
  void Key(bool down) {
    xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, escape_, XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    // A round trip: the server has taken the key when this returns.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }

 private:
  xcb_connection_t* c_;
  uint8_t escape_ = 0;
};

}  // namespace crv::test
