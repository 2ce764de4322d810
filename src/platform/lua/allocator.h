// The capped allocator of sandboxed states (lua_Alloc, ud = the RunControl).
#pragma once

#include <cstddef>

#include "platform/lua/run_control.h"

namespace crv::platform::lua {

void* CappedAlloc(void* ud, void* ptr, size_t osize, size_t nsize);

}  // namespace crv::platform::lua
