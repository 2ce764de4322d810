/*
 * Forwards scanner queries and selection to the platform layer and copies an acquired picture into
 * the engine's NewRGBA buffer. Of these functions, only TwainAcquire sets the last-error text
 * itself.
 */
#include "interchange/scanner.h"

#include <cstring>
#include <string>

#include "core/engine_state.h"
#include "core/errors.h"
#include "interchange/new_rgba.h"

namespace crv::interchange {
namespace scan = platform::scanner;

uint8_t IsTwain() { return scan::Available() ? 1 : 0; }

uint8_t TwainSelectSource() {
  if (!scan::Available()) return 0;
  return scan::Select(scan::Selected()) ? 1 : 0;
}

uint8_t TwainAcquire(const std::vector<scan::Option>& options) {
  if (!scan::Available()) {
    core::SetLastError("TwainAcquire: no scanner library");
    return 0;
  }
  scan::Image image;
  std::string why;
  if (!scan::Acquire(image, options, &why)) {
    core::SetLastError(("TwainAcquire: " + why).c_str());
    return 0;
  }
  // The copy below takes its length from the scan, so the buffer must first be created at the
  // scan's dimensions.
  if (!CreateNewRGBA(image.width, image.height)) {
    core::SetLastError("TwainAcquire Excpt");
    return 0;
  }
  std::memcpy(Engine().interchange.NewRGBA, image.rgba.data(), image.rgba.size());
  return 1;
}

int32_t ScannerCount(bool refresh) { return static_cast<int32_t>(scan::Devices(refresh).size()); }

const char* ScannerName(int32_t index) {
  static std::string name;  // valid until the next call
  const std::vector<std::string> devices = scan::Devices(false);
  if (index < 0 || index >= static_cast<int32_t>(devices.size())) return nullptr;
  // Copied into the static because the device list is local and its strings are destroyed on
  // return.
  name = devices[size_t(index)];
  return name.c_str();
}

uint8_t SelectScanner(const char* name) {
  if (name == nullptr) return 0;
  return scan::Select(name) ? 1 : 0;
}

}  // namespace crv::interchange
