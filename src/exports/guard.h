// The one failure convention of the exported interface: every export runs its
// body inside Guard, which catches everything (std::bad_alloc included),
// records the export's fixed text as the last error and returns the failure value.
#pragma once

#include <type_traits>
#include <utility>

#include "core/errors.h"

namespace crv::exports {

template <class R, class F>
R Guard(const char* failText, R failValue, F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (...) {
    core::SetLastError(failText);
    return failValue;
  }
}

template <class F>
void Guard(const char* failText, F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (...) {
    core::SetLastError(failText);
  }
}

}  // namespace crv::exports
