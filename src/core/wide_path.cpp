/*
 * Combines a CPU check cached on first use with an override flag that can change later.
 */
#include "core/wide_path.h"

#include <atomic>

namespace crv::core {
namespace {
std::atomic<bool> forceBaseline{false};
}  // namespace

bool WidePathEnabled() {
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  // Relaxed order suffices because the flag publishes no other data.
  return hasAvx2 && !forceBaseline.load(std::memory_order_relaxed);
}

void ForceBaselinePath(bool force) { forceBaseline.store(force, std::memory_order_relaxed); }

}  // namespace crv::core
