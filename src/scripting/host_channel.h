// Host callbacks during a script run: the script runs on an engine thread
// while the host's calling thread waits, so each callback is handed to the
// waiting thread and runs there, as a modal box would on the host's thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace crv::scripting {

class HostChannel {
 public:
  // threaded false: the script runs on the calling thread and Call runs at once.
  explicit HostChannel(bool threaded) : threaded_(threaded) {}

  // From the script thread: runs fn on the waiting thread and returns after it.
  void Call(const std::function<void()>& fn);
  // From the script thread when the run is over.
  void Finish();
  // On the waiting thread: runs the calls handed over until Finish.
  void Serve();
  void SetThreaded(bool threaded) { threaded_ = threaded; }

 private:
  bool threaded_;
  std::mutex mutex_;
  std::condition_variable cv_;
  const std::function<void()>* pending_ = nullptr;
  bool finished_ = false;
};

}  // namespace crv::scripting
