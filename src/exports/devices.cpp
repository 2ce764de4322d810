// Pen tablet and scanner.
#include "brush/tablet.h"
#include "corvane.h"
#include "exports/guard.h"
#include "interchange/scanner.h"

using namespace crv;
using crv::exports::Guard;

extern "C" {

int32_t CRV_InitTablet(void* window) {
  return Guard("InitTablet Excpt", 0, [&] { return brush::InitTablet(window); });
}

void CRV_CloseTablet(void) {
  Guard("CloseTablet Excpt", [] { brush::CloseTablet(); });
}

void CRV_SetTabletOrigin(void) {
  Guard("SetTabletOrigin Excpt", [] { brush::SetTabletOrigin(); });
}

void CRV_ResetTabletPressure(void) {
  Guard("ResetTabletPressure Excpt", [] { brush::ResetTabletPressure(); });
}

int32_t CRV_ReadTabletPackets(void) {
  return Guard("ReadTabletPackets Excpt", 0, [] { return brush::ReadTabletPackets(); });
}

int32_t CRV_ReadTabletPressure(int32_t index) { return brush::ReadTabletPressure(index); }
int32_t CRV_ReadRawTabletPressure(int32_t index) { return brush::ReadRawTabletPressure(index); }
int32_t CRV_IsPacketInvert(int32_t index) { return brush::IsPacketInvert(index); }
int32_t CRV_PacketStatus(int32_t index) { return brush::PacketStatus(index); }
int32_t CRV_ReadTabletX(int32_t index) { return brush::ReadTabletX(index); }
int32_t CRV_ReadTabletY(int32_t index) { return brush::ReadTabletY(index); }

void CRV_SetTabletPressureRange(int32_t minimum, int32_t maximum) {
  brush::SetTabletPressureRange(minimum, maximum);
}

int32_t CRV_PushTabletPacket(int32_t status, int32_t screenX, int32_t screenY, int32_t pressure) {
  return brush::PushTabletPacket(status, screenX, screenY, pressure);
}

void CRV_EndTabletFeed(void) {
  Guard("EndTabletFeed Excpt", [] { brush::EndTabletFeed(); });
}

uint8_t CRV_IsTwain(void) {
  return Guard("IsTwain Excpt", uint8_t(0), [] { return interchange::IsTwain(); });
}

uint8_t CRV_TwainSelectSource(void) {
  return Guard("TwainSelectSource Excpt", uint8_t(0),
               [] { return interchange::TwainSelectSource(); });
}

uint8_t CRV_TwainAcquire(void) {
  return Guard("TwainAcquire Excpt", uint8_t(0), [] { return interchange::TwainAcquire(); });
}

int32_t CRV_GetScannerCount(int32_t refresh) {
  return Guard("GetScannerCount Excpt", 0, [&] { return interchange::ScannerCount(refresh != 0); });
}

const char* CRV_GetScannerName(int32_t index) {
  return Guard("GetScannerName Excpt", static_cast<const char*>(nullptr),
               [&] { return interchange::ScannerName(index); });
}

uint8_t CRV_SelectScanner(const char* name) {
  return Guard("SelectScanner Excpt", uint8_t(0), [&] { return interchange::SelectScanner(name); });
}

}  // extern "C"
