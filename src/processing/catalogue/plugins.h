// The host plug-in list. There is no plug-in host on this system: a scan
// finds nothing and the plug-in filter fails without writing.
#pragma once

#include <cstdint>

namespace crv::processing::catalogue {

// Empties the list, then adds what the host reports (nothing here).
void PhotoshopPluginScan(int32_t folder);
// "second :: third :: first" of the most recently found plug-in, taken off
// the list; "" once the list is empty. The text lives until the next call.
const char* PhotoshopPluginNextName();

}  // namespace crv::processing::catalogue
