// Free memory as the history budget and the host's memory display see it.
#pragma once

#include <cstdint>

namespace crv::platform {

struct MemoryStatus {
  int64_t totalPhysKb = 0;
  int64_t availPhysKb = 0;      // MemAvailable
  int64_t totalPageFileKb = 0;  // physical memory plus swap
  int64_t availPageFileKb = 0;  // MemAvailable plus SwapFree
};

// Reads /proc/meminfo; zeros when it cannot be read.
MemoryStatus QueryMemoryStatus();

}  // namespace crv::platform
