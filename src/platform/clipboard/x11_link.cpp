/*
 * Sets up the private X connection that selection traffic runs on, and waits on it with a time
 * limit. Open connects, interns the atoms, derives the property size limit and creates the window,
 * in that order; Close undoes it and may be called repeatedly. ServerTime needs an opened link,
 * since it provokes a property notice on that window and picks it up through NextEvent.
 */
#include "platform/clipboard/x11_link.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace crv::platform::clipboard::x11 {

namespace {

// Our own property for transfers and the timestamp probe.
constexpr char kTransferProperty[] = "CORVANE_CLIPBOARD";

bool InternAll(xcb_connection_t* c, Atoms& a) {
  struct Name {
    const char* text;
    xcb_atom_t* atom;
  };
  const Name names[] = {{"CLIPBOARD", &a.clipboard}, {"TARGETS", &a.targets},
                        {"TIMESTAMP", &a.timestamp}, {"INCR", &a.incr},
                        {"image/png", &a.png},       {"image/bmp", &a.bmp},
                        {kEngineTarget, &a.engine},  {kTransferProperty, &a.transfer}};
  xcb_intern_atom_cookie_t cookies[std::size(names)];
  // All requests go out before the first reply is awaited, so the atoms cost about one round trip
  // instead of one each.
  for (size_t i = 0; i < std::size(names); ++i)
    cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(names[i].text)), names[i].text);
  bool ok = true;
  // A failure does not end the loop, so the remaining replies are still collected and freed.
  for (size_t i = 0; i < std::size(names); ++i) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookies[i], nullptr);
    if (r == nullptr)
      ok = false;
    else
      *names[i].atom = r->atom;
    std::free(r);
  }
  return ok;
}

}  // namespace

bool Link::Open(const char* displayName, bool& connected) {
  connected = false;
  c = xcb_connect(displayName, nullptr);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    // Null makes the later Close from the destructor do nothing.
    c = nullptr;
    return false;
  }
  connected = true;
  const xcb_setup_t* setup = xcb_get_setup(c);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  if (screens.rem == 0 || !InternAll(c, atoms)) {
    Close();
    return false;
  }
  // Room for the request header and the property's own fields.
  const size_t maxRequest = size_t(xcb_get_maximum_request_length(c)) * 4;
  // The server counts request length in 4-byte units: 65535 units are 262140 bytes, which leaves
  // 261116 here. Zero makes Open fail at its end.
  maxPropertyBytes = maxRequest > 1024 ? maxRequest - 1024 : 0;
  window = xcb_generate_id(c);
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_void_cookie_t made = xcb_create_window_checked(
      c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  // The checked request brings a refusal back here rather than as an event later.
  if (xcb_generic_error_t* error = xcb_request_check(c, made)) {
    std::free(error);
    // The id was never created, so Close must not destroy it.
    window = XCB_NONE;
    Close();
    return false;
  }
  return maxPropertyBytes > 0;
}

void Link::Close() {
  if (c == nullptr) return;
  if (window != XCB_NONE) xcb_destroy_window(c, window);
  xcb_flush(c);
  xcb_disconnect(c);
  c = nullptr;
  window = XCB_NONE;
}

xcb_generic_event_t* NextEvent(xcb_connection_t* c, Clock::time_point deadline) {
  for (;;) {
    // Queued events are taken before the deadline is looked at; poll would not wake for ones xcb
    // has already read from the socket.
    if (xcb_generic_event_t* e = xcb_poll_for_event(c)) return e;
    if (xcb_connection_has_error(c) != 0) return nullptr;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return nullptr;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    // Sleeps at most a second at a time; an interrupted or expired wait just loops and checks
    // again.
    if (poll(&fd, 1, int(std::min<int64_t>(left, 1000))) < 0 && errno != EINTR) return nullptr;
  }
}

bool ServerTime(Link& link, xcb_timestamp_t& time, Clock::time_point deadline) {
  // A zero-length append changes nothing but makes the server stamp a notice.
  xcb_change_property(link.c, XCB_PROP_MODE_APPEND, link.window, link.atoms.transfer,
                      XCB_ATOM_STRING, 8, 0, nullptr);
  // Without the flush the request could sit in the output buffer until the deadline.
  xcb_flush(link.c);
  while (xcb_generic_event_t* e = NextEvent(link.c, deadline)) {
    const bool hit = EventType(e) == XCB_PROPERTY_NOTIFY &&
                     reinterpret_cast<xcb_property_notify_event_t*>(e)->window == link.window;
    if (hit) time = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
    // Events other than the notice are discarded too, so call this before any that matter can
    // arrive.
    std::free(e);
    if (hit) return true;
  }
  return false;
}

}  // namespace crv::platform::clipboard::x11
