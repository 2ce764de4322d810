// System queries: window metrics and placement, composition, the system
// directory and memory figures.
#include "corvane.h"
#include "exports/guard.h"
#include "host/system_queries.h"

using namespace crv;
using crv::exports::Guard;
using host::MemoryFigure;
using host::WindowMetric;

extern "C" {

int32_t CRV_GetWindowBackgroundColor(void) {
  return host::WindowMetricValue(WindowMetric::BackgroundColour);
}
int32_t CRV_GetWindowTextColor(void) { return host::WindowMetricValue(WindowMetric::TextColour); }
int32_t CRV_GetWindowCaptionSize(void) { return host::WindowMetricValue(WindowMetric::Caption); }
int32_t CRV_GetWindowSmallCaptionSize(void) {
  return host::WindowMetricValue(WindowMetric::SmallCaption);
}
int32_t CRV_GetWindowFixedFrameSize(void) {
  return host::WindowMetricValue(WindowMetric::FixedFrame);
}
int32_t CRV_GetWindowSizedFrameSize(void) {
  return host::WindowMetricValue(WindowMetric::SizedFrame);
}

int32_t CRV_SetWindowBasePos(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Guard("SetWindowBasePos Excpt", 0,
               [&] { return host::SetWindowBasePos(left, top, right, bottom); });
}

int32_t CRV_IsCompositionEnabled(void) {
  return Guard("IsCompositionEnabled Excpt", 0, [] { return host::IsCompositionEnabled(); });
}

const char* CRV_GetDirInfo(void) { return host::SystemDirectory(); }

int32_t CRV_GetTotalPhyMemory(void) {
  return Guard("GetTotalPhyMemory Excpt", 0,
               [] { return host::MemoryMegabytes(MemoryFigure::TotalPhys); });
}
int32_t CRV_GetAvailPhyMemory(void) {
  return Guard("GetAvailPhyMemory Excpt", 0,
               [] { return host::MemoryMegabytes(MemoryFigure::AvailPhys); });
}
int32_t CRV_GetTotalPgMemory(void) {
  return Guard("GetTotalPgMemory Excpt", 0,
               [] { return host::MemoryMegabytes(MemoryFigure::TotalPage); });
}
int32_t CRV_GetAvailPgMemory(void) {
  return Guard("GetAvailPgMemory Excpt", 0,
               [] { return host::MemoryMegabytes(MemoryFigure::AvailPage); });
}
int32_t CRV_GetTotalVirMemory(void) {
  return Guard("GetTotalVirMemory Excpt", 0,
               [] { return host::MemoryMegabytes(MemoryFigure::TotalVirtual); });
}
int32_t CRV_GetAvailVirMemory(void) {
  return Guard("GetAvailVirMemory Excpt", 0,
               [] { return host::MemoryMegabytes(MemoryFigure::AvailVirtual); });
}

}  // extern "C"
