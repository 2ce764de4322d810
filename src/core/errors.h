// The last-error text: the engine's only diagnostic.
#pragma once

#include <cstdint>

namespace crv::core {

constexpr int32_t kLastErrorSize = 512;
constexpr int32_t kStartDirSize = 1024;

// Stores at most 511 characters; null is ignored.
void SetLastError(const char* text);
const char* GetLastError();

}  // namespace crv::core

namespace crv::core {

// Runs f; any exception becomes the fixed text as the last error. For inner
// steps whose failure is recorded under their own name and does not end the caller.
template <class F>
bool RunCatching(const char* text, F&& f) noexcept {
  try {
    f();
    return true;
  } catch (...) {
    SetLastError(text);
    return false;
  }
}

}  // namespace crv::core
