// The Escape key read from the X server's key map on a private connection:
// the server knows which keys are down whichever window has the focus, so a
// long script run sees the painter's Escape without the host's event loop.
#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/display/x11.h"

namespace crv::platform::display {
namespace {

constexpr xcb_keysym_t kEscapeKeysym = 0xFF1B;
constexpr auto kPollPeriod = std::chrono::milliseconds(20);

// The first keycode whose mapping holds the Escape keysym, or 0.
xcb_keycode_t EscapeKeycode(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const xcb_keycode_t first = setup->min_keycode;
  const uint8_t count = uint8_t(setup->max_keycode - first + 1);
  xcb_get_keyboard_mapping_reply_t* map =
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr);
  if (map == nullptr) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
  const int total = xcb_get_keyboard_mapping_keysyms_length(map);
  const int perCode = map->keysyms_per_keycode;
  xcb_keycode_t found = 0;
  for (int i = 0; perCode > 0 && i < total && found == 0; ++i)
    if (syms[i] == kEscapeKeysym) found = xcb_keycode_t(first + i / perCode);
  std::free(map);
  return found;
}

}  // namespace

struct EscapeKeyWatch::Impl {
  xcb_connection_t* connection = nullptr;
  xcb_keycode_t keycode = 0;
  std::function<void()> onPress;
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;

  // Down, up, or -1 when the server no longer answers.
  int KeyDown() {
    xcb_query_keymap_reply_t* keys =
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (keys == nullptr) return -1;
    const int down = (keys->keys[keycode / 8] >> (keycode % 8)) & 1;
    std::free(keys);
    return down;
  }

  void Run() {
    int was = KeyDown();  // a key held as the watch starts is not a press
    std::unique_lock<std::mutex> hold(mutex);
    while (was >= 0 && !wake.wait_for(hold, kPollPeriod, [this] { return stop; })) {
      hold.unlock();
      const int down = KeyDown();
      if (down == 1 && was == 0 && onPress) onPress();
      was = down;
      hold.lock();
    }
  }
};

EscapeKeyWatch::EscapeKeyWatch(const char* displayName, std::function<void()> onPress)
    : impl_(std::make_unique<Impl>()) {
  impl_->onPress = std::move(onPress);
  xcb_connection_t* c = xcb_connect(displayName, nullptr);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return;
  }
  impl_->connection = c;
  impl_->keycode = EscapeKeycode(c);
  if (impl_->keycode == 0) return;
  try {
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
  } catch (...) {
    // No thread: no presses seen, as without a display.
  }
}

EscapeKeyWatch::~EscapeKeyWatch() {
  if (impl_->thread.joinable()) {
    {
      const std::lock_guard<std::mutex> hold(impl_->mutex);
      impl_->stop = true;
    }
    impl_->wake.notify_all();
    impl_->thread.join();
  }
  if (impl_->connection != nullptr) xcb_disconnect(impl_->connection);
}

bool EscapeKeyWatch::Watching() const { return impl_->thread.joinable(); }

}  // namespace crv::platform::display
