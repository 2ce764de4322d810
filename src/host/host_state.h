// The host-services record (system queries).
#pragma once

namespace crv::host {

struct HostState {};

}  // namespace crv::host
