/*
 * Lets the AVX2 loops run when a CPU check made once per process succeeds and a switch that can
 * change at any time is off.
 */
#include "platform/system/cpu_paths.h"

#include <atomic>

namespace crv::platform {
namespace {

std::atomic<bool> gBaselineForced{false};

bool CpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

}  // namespace

bool UseAvx2() { return CpuHasAvx2() && !gBaselineForced.load(std::memory_order_relaxed); }

void ForceBaselinePaths(bool force) { gBaselineForced.store(force, std::memory_order_relaxed); }

}  // namespace crv::platform
