// Window placement and the compositor query, each on a short-lived private
// connection: hosts call them rarely, and nothing is left open.
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include "platform/display/x11.h"

namespace crv::platform::display {
namespace {

class Connection {
 public:
  Connection() : c_(xcb_connect(nullptr, &screen_)) {}
  ~Connection() { xcb_disconnect(c_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  xcb_connection_t* Get() const { return xcb_connection_has_error(c_) == 0 ? c_ : nullptr; }
  int Screen() const { return screen_; }

 private:
  // Declared before c_ because members are initialised in declaration order: xcb_connect writes
  // the screen number here, and a later initialiser would reset it to 0.
  int screen_ = 0;
  xcb_connection_t* c_;
};

// Takes the cookie of a _checked request and blocks until the server has dealt with it, so the
// request is complete before the caller's Connection closes. After the free only the pointer's
// nullness is used.
bool Succeeded(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  xcb_generic_error_t* error = xcb_request_check(c, cookie);
  std::free(error);
  return error == nullptr;
}

}  // namespace

bool PlaceWindow(uintptr_t window, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (window == 0 || window > UINT32_MAX) return false;
  // Subtracts in 64 bits, as the 32-bit difference could overflow: left -2147483648 and right
  // 2147483647 give 4294967295, which the size limit then refuses.
  const int64_t width = int64_t(right) - left, height = int64_t(bottom) - top;
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
  // The X protocol carries positions as signed 16-bit and sizes as unsigned 16-bit numbers; larger
  // values would be cut to other coordinates.
  if (left < INT16_MIN || left > INT16_MAX || top < INT16_MIN || top > INT16_MAX) return false;
  Connection connection;
  xcb_connection_t* c = connection.Get();
  if (c == nullptr) return false;
  // The order must follow the mask bits from lowest to highest: x, y, width, height. A left of -10
  // travels as 4294967286, whose low 16 bits read as -10 again.
  const uint32_t values[] = {uint32_t(left), uint32_t(top), uint32_t(width), uint32_t(height)};
  const uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                        XCB_CONFIG_WINDOW_HEIGHT;
  return Succeeded(c, xcb_configure_window_checked(c, xcb_window_t(window), mask, values));
}

bool CompositorRunning() {
  Connection connection;
  xcb_connection_t* c = connection.Get();
  if (c == nullptr) return false;
  const std::string name = "_NET_WM_CM_S" + std::to_string(connection.Screen());
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.c_str()), nullptr);
  if (atom == nullptr) return false;
  const xcb_atom_t selection = atom->atom;
  std::free(atom);
  if (selection == XCB_ATOM_NONE) return false;  // never interned: nobody owns it
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  if (owner == nullptr) return false;
  const bool owned = owner->owner != XCB_WINDOW_NONE;
  std::free(owner);
  return owned;
}

}  // namespace crv::platform::display
