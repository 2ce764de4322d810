/*
 * Hands the job to a new pthread by pointer rather than by copy, which holds because the function
 * does not return before the thread is joined. The join follows the caller's own wait, so that
 * wait can service the job first.
 */
#include "platform/system/stack_thread.h"

#include <pthread.h>

namespace crv::platform {
namespace {

void* Trampoline(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}

}  // namespace

bool RunOnStack(size_t stackBytes, const std::function<void()>& job,
                const std::function<void()>& waitUntilDone) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  const bool started =
      pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
      pthread_create(&thread, &attr, Trampoline, const_cast<std::function<void()>*>(&job)) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return false;
  waitUntilDone();
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace crv::platform
