// Pen tablet input: pressure on a 1..100 scale and packet positions in the
// host window's client coordinates. Without a tablet every query is neutral
// and the pressure climbs as if a pen pressed down over a few dabs.
#pragma once

#include <cstdint>

namespace crv::brush {

// Opens a context for the window: the host's own feed when it declared one,
// else the first XInput2 pen. 1 on success, 0 when there is no tablet. A
// second call closes the first context.
int32_t InitTablet(void* window);
void CloseTablet();
void SetTabletOrigin();
void ResetTabletPressure();
int32_t ReadTabletPackets();
int32_t ReadTabletPressure(int32_t index);
int32_t ReadRawTabletPressure(int32_t index);
int32_t IsPacketInvert(int32_t index);
int32_t PacketStatus(int32_t index);
int32_t ReadTabletX(int32_t index);
int32_t ReadTabletY(int32_t index);

// The host feed, for hosts that receive pen events themselves (GTK, Qt,
// Wayland): declaring the pressure axis makes the next InitTablet open the
// feed; packets carry screen positions; ending it empties its queue.
void SetTabletPressureRange(int32_t minimum, int32_t maximum);
int32_t PushTabletPacket(int32_t status, int32_t screenX, int32_t screenY, int32_t pressure);
void EndTabletFeed();

}  // namespace crv::brush
