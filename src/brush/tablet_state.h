// The tablet's record: the open context, the pressure axis and the packets of
// the last read.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/tablet/tablet.h"

namespace crv::brush {

constexpr int32_t kTabletPackets = 256;

enum class TabletSource : uint8_t { None, XInput, HostFeed };

struct TabletState {
  TabletSource context = TabletSource::None;  // tabletContext; None = no tablet open
  void* window = nullptr;                     // tabletWindow
  int32_t originX = 0, originY = 0;           // tabletOrigin

  int32_t pressureMin = 0, pressureMax = 0, pressureRange = 0;
  float pressureScale = 0.0f;  // 100 / range; 0 for an empty range

  platform::tablet::Packet packets[kTabletPackets] = {};
  int32_t packetCount = 0;
  int32_t currentPressure = 100;

  // The host's own pen events, fed through the extension exports.
  bool hostFeed = false;
  platform::tablet::PressureAxis hostAxis;
  platform::tablet::PacketQueue hostQueue;

  std::unique_ptr<platform::tablet::XInputTablet> xinput;
};

}  // namespace crv::brush
