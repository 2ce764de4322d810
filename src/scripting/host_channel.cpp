/*
 * Passes one callback at a time between two threads: Call parks a pointer in pending_ and sleeps
 * until Serve clears it.
 */
#include "scripting/host_channel.h"

namespace crv::scripting {

void HostChannel::Call(const std::function<void()>& fn) {
  if (!threaded_) return fn();
  std::unique_lock lock(mutex_);
  pending_ = &fn;
  cv_.notify_all();
  cv_.wait(lock, [&] { return pending_ == nullptr; });
}

void HostChannel::Finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
  cv_.notify_all();
}

void HostChannel::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    cv_.wait(lock, [&] { return pending_ != nullptr || finished_; });
    if (pending_ != nullptr) {
      const std::function<void()>* fn = pending_;
      lock.unlock();
      (*fn)();
      lock.lock();
      // Cleared only after fn returns, since Call's wait keeps the referenced function alive until
      // then.
      pending_ = nullptr;
      cv_.notify_all();
    } else {
      return;
    }
  }
}

}  // namespace crv::scripting
