// What the X11 clipboard's owner and reader share: a private connection with
// one unmapped window of its own, the atoms of the selection protocol and a
// bounded wait for events.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>

namespace crv::platform::clipboard::x11 {

using Clock = std::chrono::steady_clock;

struct Atoms {
  xcb_atom_t clipboard = XCB_NONE, targets = XCB_NONE, timestamp = XCB_NONE, incr = XCB_NONE;
  xcb_atom_t png = XCB_NONE, bmp = XCB_NONE, engine = XCB_NONE, transfer = XCB_NONE;
};

// The private target carrying the engine's own pixels.
inline constexpr char kEngineTarget[] = "application/x-corvane-rgba32";

class Link {
 public:
  Link() = default;
  ~Link() { Close(); }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Connects and creates the window (it hears its own property changes).
  // False when no display can be opened; `connected` tells the two failures apart.
  bool Open(const char* displayName, bool& connected);
  void Close();

  xcb_connection_t* c = nullptr;
  xcb_window_t window = XCB_NONE;
  Atoms atoms;
  // The largest property one request may carry, in bytes.
  size_t maxPropertyBytes = 0;
};

// The next event, or null when the deadline passes or the connection breaks.
// The caller frees the event.
xcb_generic_event_t* NextEvent(xcb_connection_t* c, Clock::time_point deadline);

inline uint8_t EventType(const xcb_generic_event_t* e) { return e->response_type & 0x7F; }

// The server's current time, taken from a property change on the link's window.
bool ServerTime(Link& link, xcb_timestamp_t& time, Clock::time_point deadline);

}  // namespace crv::platform::clipboard::x11
