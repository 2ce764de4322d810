// The interchange record (import buffer, files, clipboard, capture).
#pragma once

namespace crv::interchange {

struct InterchangeState {};

}  // namespace crv::interchange
