/*
 * Keeps the last error as a truncated, null-terminated copy in one process-wide buffer that
 * readers get a direct pointer to.
 */
#include "core/errors.h"

#include <cstring>

#include "core/engine_state.h"

namespace crv::core {

void SetLastError(const char* text) {
  if (text == nullptr) return;
  char* dst = Engine().core.lastError;
  size_t n = strnlen(text, kLastErrorSize - 1);
  std::memcpy(dst, text, n);
  dst[n] = '\0';
}

const char* GetLastError() { return Engine().core.lastError; }

}  // namespace crv::core
