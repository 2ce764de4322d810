/*
 * Keeps packets in a ring described by the oldest packet's index and a count, both changed under
 * one lock. The next free slot is derived from the two, so pushing and taking cannot disagree
 * about it.
 */
#include <algorithm>

#include "platform/tablet/tablet.h"

namespace crv::platform::tablet {

void PacketQueue::Push(const Packet& packet) {
  std::lock_guard lock(mutex_);
  if (count_ == kCapacity) {
    first_ = (first_ + 1) % kCapacity;
    --count_;
  }
  ring_[(first_ + count_) % kCapacity] = packet;
  ++count_;
}

int32_t PacketQueue::Take(Packet* out, int32_t max) {
  std::lock_guard lock(mutex_);
  const int32_t n = std::clamp(max, 0, count_);
  for (int32_t i = 0; i < n; ++i) {
    if (out != nullptr) out[i] = ring_[first_];
    first_ = (first_ + 1) % kCapacity;
  }
  count_ -= n;
  return n;
}

void PacketQueue::Clear() {
  std::lock_guard lock(mutex_);
  first_ = count_ = 0;
}

}  // namespace crv::platform::tablet
