// Free memory as the history budget and the host's memory display see it.
#pragma once

#include <cstdint>
#include <string_view>

namespace crv::platform {

struct MemoryStatus {
  int64_t totalPhysKb = 0;
  int64_t availPhysKb = 0;      // MemAvailable
  int64_t totalPageFileKb = 0;  // physical memory plus swap
  int64_t availPageFileKb = 0;  // MemAvailable plus SwapFree
  int64_t totalVirtualKb = 0;   // the address-space limit, or the user address space
  int64_t availVirtualKb = 0;   // that less what the process has mapped, at least 0
};

// What the figures are made of, each read from its own source, so tests can
// hand in their own texts.
struct MemorySources {
  std::string_view meminfo;        // /proc/meminfo
  std::string_view cgroupMax;      // memory.max of the process's cgroup ("max" = none)
  std::string_view cgroupCurrent;  // memory.current of that cgroup
  std::string_view selfStatus;     // /proc/self/status (VmSize)
  int64_t addressLimitBytes = -1;  // RLIMIT_AS; negative = unlimited
};

// The figures from the given texts: physical memory capped by the cgroup's
// limit (and the available part by what the cgroup may still take).
MemoryStatus MemoryStatusFrom(const MemorySources& sources);

// Reads the live sources; zeros for what cannot be read.
MemoryStatus QueryMemoryStatus();

}  // namespace crv::platform
