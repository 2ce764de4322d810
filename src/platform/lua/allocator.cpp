// The state's allocator: every block counts against the run's byte cap. Growth
// beyond the cap is refused (the run aborts); a free or a shrink never fails,
// as the interpreter requires.
#include "platform/lua/allocator.h"

#include <cstdlib>

namespace crv::platform::lua {

void* CappedAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
  auto* control = static_cast<RunControl*>(ud);
  if (nsize == 0) {
    std::free(ptr);
    control->Shrink(osize);
    return nullptr;
  }
  if (nsize <= osize) {
    void* p = std::realloc(ptr, nsize);
    control->Shrink(osize - nsize);
    return p != nullptr ? p : ptr;  // the old block still holds nsize bytes
  }
  if (!control->Grow(nsize - osize)) return nullptr;
  void* p = std::realloc(ptr, nsize);
  if (p == nullptr) {
    control->Shrink(nsize - osize);
    control->Abort("script ran out of memory");
  }
  return p;
}

}  // namespace crv::platform::lua
