/*
 * Turns pen packets from one of two queues, the host's own feed or an XInput2 pen, into pressures
 * and window positions. All state sits in the engine's TabletState. InitTablet picks the source
 * and sets the pressure scale, SetTabletOrigin then fixes the offset for positions, and
 * ReadTabletPackets copies a batch out of the open queue. The per-index readers look only at that
 * batch, so it must be read before they are called.
 */
#include "brush/tablet.h"

#include <algorithm>
#include <cmath>

#include "core/engine_state.h"

namespace crv::brush {
namespace {

TabletState& T() { return Engine().brush.tablet; }

constexpr int32_t kPressureStep = 25;  // climb per call without packets
constexpr int32_t kResetPressure = 10;
constexpr int32_t kDiscardOnReset = 1000;

platform::tablet::PacketQueue* OpenQueue() {
  TabletState& t = T();
  switch (t.context) {
    case TabletSource::HostFeed:
      return &t.hostQueue;
    case TabletSource::XInput:
      return t.xinput ? &t.xinput->Queue() : nullptr;
    case TabletSource::None:
      break;
  }
  return nullptr;
}

// An empty or reversed axis gets range 0 and scale 0, so every pressure then scales to 0. The
// difference is taken in 64 bits because max - min can exceed int32.
void SetAxis(platform::tablet::PressureAxis axis) {
  TabletState& t = T();
  t.pressureMin = axis.min;
  t.pressureMax = axis.max;
  const int64_t range = int64_t(axis.max) - axis.min;
  t.pressureRange = static_cast<int32_t>(std::clamp<int64_t>(range, 0, INT32_MAX));
  t.pressureScale = t.pressureRange > 0 ? 100.0f / float(t.pressureRange) : 0.0f;
}

// Pressure on the 0..100 scale, measured from the axis minimum.
int32_t ScaledPressure(const platform::tablet::Packet& packet) {
  // With an axis of 100..500 the scale is 0.25: pressure 300 gives 50, 90 gives 0 and 600 is
  // capped from 125 to 100.
  const TabletState& t = T();
  const double above = std::max(0.0, double(packet.pressure) - double(t.pressureMin));
  return static_cast<int32_t>(std::min(100.0, std::trunc(above * double(t.pressureScale))));
}

// The pointer leads into the shared batch, which the next ReadTabletPackets overwrites.
const platform::tablet::Packet* ReadPacket(int32_t index) {
  const TabletState& t = T();
  if (t.context == TabletSource::None || index < 0 || index >= t.packetCount) return nullptr;
  return &t.packets[index];
}

}  // namespace

int32_t InitTablet(void* window) {
  // Closing first means a failed open leaves the context at None, with no old packets readable.
  CloseTablet();
  TabletState& t = T();
  t.window = window;
  t.originX = t.originY = 0;  // the new window's origin is set by SetTabletOrigin
  if (t.hostFeed) {
    SetAxis(t.hostAxis);
    t.context = TabletSource::HostFeed;
    return 1;
  }
  t.xinput = platform::tablet::XInputTablet::Open();
  if (!t.xinput) return 0;
  SetAxis(t.xinput->Axis());
  t.context = TabletSource::XInput;
  return 1;
}

// The host's declaration and its queue survive, so a later InitTablet can reopen the feed.
void CloseTablet() {
  TabletState& t = T();
  t.context = TabletSource::None;
  t.xinput.reset();
  t.packetCount = 0;
}

// Must follow InitTablet, which zeroes the origin; if the lookup fails, the previous origin stays.
void SetTabletOrigin() {
  TabletState& t = T();
  if (t.context == TabletSource::None) return;
  int32_t x = 0, y = 0;
  if (platform::tablet::ClientOrigin(reinterpret_cast<uintptr_t>(t.window), x, y))
    t.originX = x, t.originY = y;
}

void ResetTabletPressure() {
  T().currentPressure = kResetPressure;
  if (platform::tablet::PacketQueue* queue = OpenQueue()) queue->Take(nullptr, kDiscardOnReset);
}

int32_t ReadTabletPackets() {
  TabletState& t = T();
  platform::tablet::PacketQueue* queue = OpenQueue();
  t.packetCount = queue != nullptr ? queue->Take(t.packets, kTabletPackets) : 0;
  return t.packetCount;
}

// A packet's pressure, at least 1, also becomes the start of the climb. After a reset, calls
// without packets return 10, 35, 60, 85, then 100.
int32_t ReadTabletPressure(int32_t index) {
  TabletState& t = T();
  if (const platform::tablet::Packet* packet = ReadPacket(index)) {
    t.currentPressure = std::max(1, ScaledPressure(*packet));
    return t.currentPressure;
  }
  // No packet: hand out the current value, then press a little harder.
  const int32_t pressure = t.currentPressure;
  t.currentPressure = std::min(100, t.currentPressure + kPressureStep);
  return pressure;
}

// Leaves currentPressure alone and can return 0. The index is checked against the array size, not
// packetCount.
int32_t ReadRawTabletPressure(int32_t index) {
  const TabletState& t = T();
  if (t.context == TabletSource::None || index < 0 || index >= kTabletPackets) return 0;
  return ScaledPressure(t.packets[index]);
}

int32_t IsPacketInvert(int32_t index) {
  const platform::tablet::Packet* packet = ReadPacket(index);
  return packet != nullptr && (packet->status & platform::tablet::kStatusInvert) != 0 ? 1 : 0;
}

int32_t PacketStatus(int32_t index) {
  const platform::tablet::Packet* packet = ReadPacket(index);
  return packet != nullptr ? packet->status : 0;
}

int32_t ReadTabletX(int32_t index) {
  const platform::tablet::Packet* packet = ReadPacket(index);
  return packet != nullptr ? static_cast<int32_t>(int64_t(packet->x) - T().originX) : 0;
}

int32_t ReadTabletY(int32_t index) {
  const platform::tablet::Packet* packet = ReadPacket(index);
  return packet != nullptr ? static_cast<int32_t>(int64_t(packet->y) - T().originY) : 0;
}

void SetTabletPressureRange(int32_t minimum, int32_t maximum) {
  TabletState& t = T();
  t.hostFeed = true;
  t.hostAxis = {minimum, maximum};
  // An open feed is rescaled at once; an open XInput context keeps its own axis.
  if (t.context == TabletSource::HostFeed) SetAxis(t.hostAxis);
}

int32_t PushTabletPacket(int32_t status, int32_t screenX, int32_t screenY, int32_t pressure) {
  TabletState& t = T();
  if (!t.hostFeed) return 0;
  t.hostQueue.Push({status, screenX, screenY, pressure});
  return 1;
}

// An open XInput context is left running.
void EndTabletFeed() {
  TabletState& t = T();
  t.hostFeed = false;
  t.hostQueue.Clear();
  if (t.context == TabletSource::HostFeed) CloseTablet();
}

}  // namespace crv::brush
