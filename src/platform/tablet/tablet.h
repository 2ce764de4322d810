// Pen input: packets of status, screen position and pressure from XInput2 or
// from the host, queued until the engine reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace crv::platform::tablet {

// Status bit of a packet from the pen's eraser end.
constexpr int32_t kStatusInvert = 0x10;

struct Packet {
  int32_t status = 0;
  int32_t x = 0, y = 0;  // screen (root window) coordinates
  int32_t pressure = 0;  // raw, on the device's pressure axis
};

struct PressureAxis {
  int32_t min = 0, max = 0;
};

// A bounded queue of packets, filled by one thread and emptied by another.
// When full, the oldest packet gives way: the pen's latest position matters most.
class PacketQueue {
 public:
  static constexpr int32_t kCapacity = 256;

  void Push(const Packet& packet);
  // Moves up to max packets, oldest first, into out (out may be null to
  // discard them); returns how many.
  int32_t Take(Packet* out, int32_t max);
  void Clear();

 private:
  std::mutex mutex_;
  Packet ring_[kCapacity];
  int32_t first_ = 0, count_ = 0;
};

// The value range of one valuator, as the device reports it.
struct AxisRange {
  double min = 0, max = 0;
};

// A pen as XInput2 describes it: which valuators carry x, y and pressure.
struct PenDevice {
  int32_t deviceId = 0;
  int32_t xValuator = 0, yValuator = 1, pressureValuator = 2;
  AxisRange x, y, pressure;
  bool eraser = false;  // the eraser end shows as a device of its own
};

// One raw event's valuators: a bit mask of those present (32 valuators a
// word) and their values in the order of the set bits (only valuators that
// changed are sent).
struct RawValuators {
  const uint32_t* mask = nullptr;
  int32_t maskWords = 0;
  const double* values = nullptr;
  int32_t valueCount = 0;
};

// The packet after a raw event: present valuators update the last packet,
// positions scaled from the device axes onto a screen of the given size.
Packet PacketFromRaw(const PenDevice& pen, const RawValuators& raw, int32_t screenWidth,
                     int32_t screenHeight, const Packet& last);

// The pens of the display, read by a thread of its own on a private
// connection; raw events are selected on the root window, so packets keep
// coming while the host holds its pointer grab.
class XInputTablet {
 public:
  // Null without a display, XInput 2 or a device with an "Abs Pressure" axis.
  static std::unique_ptr<XInputTablet> Open();
  ~XInputTablet();
  XInputTablet(const XInputTablet&) = delete;
  XInputTablet& operator=(const XInputTablet&) = delete;

  PressureAxis Axis() const;
  PacketQueue& Queue();

  struct Impl;

 private:
  explicit XInputTablet(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The screen position of the window's client origin; false without a
// display or for a window that does not exist.
bool ClientOrigin(uintptr_t window, int32_t& x, int32_t& y);

}  // namespace crv::platform::tablet
