// Polls a condition that another thread or process makes true: up to five
// seconds, every 10 ms.
#pragma once

#include <chrono>
#include <thread>

namespace crv::test {

template <class Pred>
bool WaitFor(Pred pred) {
  for (int i = 0; i < 500; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace crv::test
