/*
 * Reads the kernel's memory table line by line, keeps four of its kB values by key, and derives
 * the page file figures from them once the loop is done.
 */
#include "platform/system/memory_status.h"

#include <cstdio>
#include <cstring>

namespace crv::platform {

MemoryStatus QueryMemoryStatus() {
  MemoryStatus status;
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return status;
  int64_t swapTotal = 0, swapFree = 0;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    long long value = 0;
    char key[64];
    // The width 63 leaves room for the terminator in key; lines without a number after the colon
    // are skipped.
    if (std::sscanf(line, "%63[^:]: %lld", key, &value) != 2) continue;
    if (std::strcmp(key, "MemTotal") == 0) status.totalPhysKb = value;
    else if (std::strcmp(key, "MemAvailable") == 0) status.availPhysKb = value;
    else if (std::strcmp(key, "SwapTotal") == 0) swapTotal = value;
    else if (std::strcmp(key, "SwapFree") == 0) swapFree = value;
  }
  std::fclose(f);
  status.totalPageFileKb = status.totalPhysKb + swapTotal;
  status.availPageFileKb = status.availPhysKb + swapFree;
  return status;
}

}  // namespace crv::platform
