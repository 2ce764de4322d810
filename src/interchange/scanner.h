// Scanner acquisition into the NewRGBA import buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scanner/scanner.h"

namespace crv::interchange {

// 1 when the scanner library loads and starts.
uint8_t IsTwain();
// No dialog on Linux: keeps the device the host chose, else takes the first.
// 1 when a device is selected.
uint8_t TwainSelectSource();
// Scans one image into NewRGBA (alpha 255); 1 when NewRGBA was filled. The
// options are set on the device after the colour mode.
uint8_t TwainAcquire(const std::vector<platform::scanner::Option>& options = {});

int32_t ScannerCount(bool refresh);
// Engine-owned text valid until the next call; null outside the list.
const char* ScannerName(int32_t index);
uint8_t SelectScanner(const char* name);

}  // namespace crv::interchange
