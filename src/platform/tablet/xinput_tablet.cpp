// The XInput2 pen reader: a private connection and a thread that turns raw
// pen events into packets. xcb reports errors per request, so a device that
// vanishes or a window that does not exist never reaches an error handler of
// the host's.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/tablet/tablet.h"

namespace crv::platform::tablet {
namespace {

// Owns one xcb reply, which the library allocates with malloc and the receiver must free. The
// pointer is null when the request failed, so test it before using the arrow.
template <class T>
struct Freed {
  T* p;
  explicit Freed(T* reply) : p(reply) {}
  ~Freed() { std::free(p); }
  Freed(const Freed&) = delete;
  Freed& operator=(const Freed&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// The whole part is signed and the fraction counts upwards in units of 1/2^32: -1.5 arrives as -2
// and 2147483648.
double FromFixed(xcb_input_fp3232_t v) {
  return double(v.integral) + double(v.frac) / 4294967296.0;
}

int32_t ScaleOnto(double v, const AxisRange& axis, int32_t size) {
  // Without a usable range the value passes through unscaled, limited so that the cast fits. The
  // negated comparison also catches NaN bounds.
  if (!(axis.max > axis.min) || size <= 1) return static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
  // On an axis from 0 to 1000 and a width of 1920, 500 becomes 0.5 * 1919 = 959.5 and rounds to
  // 960; values off the axis land on the edge pixels.
  const double t = (v - axis.min) / (axis.max - axis.min);
  return static_cast<int32_t>(std::lround(std::clamp(t, 0.0, 1.0) * (size - 1)));
}

// Only the name is folded to lower case, so the word must be given in lower case.
bool ContainsWord(std::string name, const char* word) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.find(word) != std::string::npos;
}

std::string AtomName(xcb_connection_t* c, xcb_atom_t atom) {
  if (atom == XCB_ATOM_NONE) return {};
  Freed reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
  if (!reply) return {};
  return std::string(xcb_get_atom_name_name(reply.p), xcb_get_atom_name_name_length(reply.p));
}

// Every enabled slave pointer with a pressure axis.
std::vector<PenDevice> FindPens(xcb_connection_t* c) {
  std::vector<PenDevice> pens;
  Freed reply(xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL),
                                              nullptr));
  if (!reply) return pens;
  for (auto it = xcb_input_xi_query_device_infos_iterator(reply.p); it.rem > 0;
       xcb_input_xi_device_info_next(&it)) {
    const xcb_input_xi_device_info_t* info = it.data;
    if (info->type != XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER || !info->enabled) continue;
    // An axis without a matching label keeps its default valuator number and an empty range, which
    // makes ScaleOnto pass its values through unscaled.
    PenDevice pen;
    pen.deviceId = info->deviceid;
    pen.eraser = ContainsWord(std::string(xcb_input_xi_device_info_name(info),
                                          xcb_input_xi_device_info_name_length(info)),
                              "eraser");
    bool hasPressure = false;
    for (auto cls = xcb_input_xi_device_info_classes_iterator(info); cls.rem > 0;
         xcb_input_device_class_next(&cls)) {
      if (cls.data->type != XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR) continue;
      const auto* v = reinterpret_cast<const xcb_input_valuator_class_t*>(cls.data);
      const std::string label = AtomName(c, v->label);
      const AxisRange range{FromFixed(v->min), FromFixed(v->max)};
      if (label == "Abs Pressure") {
        pen.pressureValuator = v->number, pen.pressure = range, hasPressure = true;
      } else if (label == "Abs X") {
        pen.xValuator = v->number, pen.x = range;
      } else if (label == "Abs Y") {
        pen.yValuator = v->number, pen.y = range;
      }
    }
    if (hasPressure) pens.push_back(pen);
  }
  return pens;
}

}  // namespace

Packet PacketFromRaw(const PenDevice& pen, const RawValuators& raw, int32_t screenWidth,
                     int32_t screenHeight, const Packet& last) {
  Packet packet = last;
  packet.status = pen.eraser ? kStatusInvert : 0;
  int32_t valueIndex = 0;
  // Values are packed without gaps, so the value index moves only on set bits. With mask 0b101 and
  // values {10, 700}, valuator 0 gets 10 and valuator 2 gets 700, while valuator 1 keeps its last
  // state.
  for (int32_t bit = 0; bit < raw.maskWords * 32 && valueIndex < raw.valueCount; ++bit) {
    if ((raw.mask[bit >> 5] & (uint32_t(1) << (bit & 31))) == 0) continue;
    const double v = raw.values[valueIndex++];
    // The index has already moved on, so skipping a bad value does not shift the ones after it.
    if (!std::isfinite(v)) continue;
    if (bit == pen.xValuator) packet.x = ScaleOnto(v, pen.x, screenWidth);
    if (bit == pen.yValuator) packet.y = ScaleOnto(v, pen.y, screenHeight);
    if (bit == pen.pressureValuator)
      packet.pressure = static_cast<int32_t>(std::clamp(v, pen.pressure.min, pen.pressure.max));
  }
  return packet;
}

// Holds what the reader thread works on. The pens, screen size and opcode are settled before the
// thread starts and stay unchanged, so Axis() can read them without a lock. The last packets
// belong to the reader alone, index for index with the pens, and the queue has its own lock.
struct XInputTablet::Impl {
  xcb_connection_t* c = nullptr;
  uint8_t opcode = 0;
  int32_t screenWidth = 0, screenHeight = 0;
  std::vector<PenDevice> pens;
  std::vector<Packet> last;  // per pen, for valuators a raw event leaves out
  PacketQueue queue;
  int stopFd = -1;
  std::thread reader;

  // Writing to the event descriptor wakes the reader from its poll. The join must come before the
  // closing calls, because the thread uses both the descriptor and the connection. When Open()
  // gave up early there is no thread, and just what was opened is released.
  ~Impl() {
    if (reader.joinable()) {
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = write(stopFd, &one, sizeof one);
      reader.join();
    }
    if (stopFd >= 0) close(stopFd);
    if (c != nullptr) xcb_disconnect(c);
  }

  void Handle(const xcb_generic_event_t* event) {
    // The top bit marks events sent by another client and is not part of the type.
    if ((event->response_type & 0x7F) != XCB_GE_GENERIC) return;
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    // Extensions share the generic event type, so the major opcode tells whose event this is.
    if (ge->extension != opcode) return;
    if (ge->event_type != XCB_INPUT_RAW_MOTION && ge->event_type != XCB_INPUT_RAW_BUTTON_PRESS &&
        ge->event_type != XCB_INPUT_RAW_BUTTON_RELEASE)
      return;
    // The raw motion, press and release events have the same layout, so one type reads them all.
    const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
    const xcb_input_fp3232_t* fixed = xcb_input_raw_button_press_axisvalues_raw(raw);
    const int32_t count = xcb_input_raw_button_press_axisvalues_raw_length(raw);
    std::vector<double> values(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) values[size_t(i)] = FromFixed(fixed[i]);
    const RawValuators valuators{xcb_input_raw_button_press_valuator_mask(raw),
                                 xcb_input_raw_button_press_valuator_mask_length(raw),
                                 values.data(), count};
    for (size_t i = 0; i < pens.size(); ++i) {
      // The event may name the pen as its source or as its device. The first match ends the
      // search, so one event gives at most one packet.
      if (pens[i].deviceId != raw->sourceid && pens[i].deviceId != raw->deviceid) continue;
      last[i] = PacketFromRaw(pens[i], valuators, screenWidth, screenHeight, last[i]);
      queue.Push(last[i]);
      break;
    }
  }

  void Run() {
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
      // Drained before polling, since xcb may already hold events it read from the socket earlier,
      // and poll would not report those.
      while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        Handle(event);
        std::free(event);
      }
      if (xcb_connection_has_error(c) != 0) return;
      if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if ((fds[1].revents & POLLIN) != 0) return;
    }
  }
};

// Each step needs the one before it: connection, extension, version, screen, pens, event
// selection, then the thread. A failure returns null, and the destructor of Impl releases what
// exists by then.
std::unique_ptr<XInputTablet> XInputTablet::Open() {
  auto impl = std::make_unique<Impl>();
  int screenNumber = 0;
  impl->c = xcb_connect(nullptr, &screenNumber);
  // xcb_connect returns an object even on failure, so the error has to be asked for, and the
  // object still needs disconnecting.
  if (xcb_connection_has_error(impl->c) != 0) return nullptr;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(impl->c, &xcb_input_id);
  if (ext == nullptr || !ext->present) return nullptr;
  impl->opcode = ext->major_opcode;
  Freed version(xcb_input_xi_query_version_reply(impl->c, xcb_input_xi_query_version(impl->c, 2, 0),
                                                 nullptr));
  if (!version || version->major_version < 2) return nullptr;

  auto screens = xcb_setup_roots_iterator(xcb_get_setup(impl->c));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return nullptr;
  const xcb_window_t root = screens.data->root;
  impl->screenWidth = screens.data->width_in_pixels;
  impl->screenHeight = screens.data->height_in_pixels;

  impl->pens = FindPens(impl->c);
  if (impl->pens.empty()) return nullptr;
  impl->last.assign(impl->pens.size(), Packet{});

  // The request expects each header to be followed directly by its mask words. The length of 1 in
  // the header matches the single word here, so the vector can be sent as one array.
  struct Mask {
    xcb_input_event_mask_t head;
    uint32_t bits;
  };
  std::vector<Mask> masks;
  for (const PenDevice& pen : impl->pens)
    masks.push_back({{xcb_input_device_id_t(pen.deviceId), 1},
                     XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                         XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE});
  // The checked form waits for the server's answer, so a refusal shows up here instead of among
  // the events.
  xcb_generic_error_t* error =
      xcb_request_check(impl->c, xcb_input_xi_select_events_checked(
                                     impl->c, root, uint16_t(masks.size()), &masks.front().head));
  if (error != nullptr) {
    std::free(error);
    return nullptr;
  }

  impl->stopFd = eventfd(0, EFD_CLOEXEC);
  if (impl->stopFd < 0) return nullptr;
  // The thread keeps a plain pointer; moving the unique_ptr below does not move the object it
  // points to.
  Impl* running = impl.get();
  impl->reader = std::thread([running] { running->Run(); });
  return std::unique_ptr<XInputTablet>(new XInputTablet(std::move(impl)));
}

XInputTablet::XInputTablet(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
XInputTablet::~XInputTablet() = default;

// Reports the first pen's range, cut to whole numbers. The list cannot be empty, because Open()
// returns null without pens.
PressureAxis XInputTablet::Axis() const {
  const AxisRange& p = impl_->pens.front().pressure;
  return {static_cast<int32_t>(p.min), static_cast<int32_t>(p.max)};
}

PacketQueue& XInputTablet::Queue() { return impl_->queue; }

// Uses a short-lived connection of its own, so it works without an open tablet. On failure x and y
// are left untouched.
bool ClientOrigin(uintptr_t window, int32_t& x, int32_t& y) {
  // X window ids have 32 bits; a larger value would be cut to some other window's id.
  if (window == 0 || window > UINT32_MAX) return false;
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  bool ok = false;
  if (xcb_connection_has_error(c) == 0) {
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem > 0) {
      Freed reply(xcb_translate_coordinates_reply(
          c, xcb_translate_coordinates(c, xcb_window_t(window), screens.data->root, 0, 0),
          nullptr));
      if (reply) x = reply->dst_x, y = reply->dst_y, ok = true;
    }
  }
  xcb_disconnect(c);
  return ok;
}

}  // namespace crv::platform::tablet
