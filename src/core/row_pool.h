// A small fork-join pool for row loops. The caller takes part, workers sleep on
// a condition variable between jobs, and a job returns only when every row is
// done. Nested calls from inside a job run serially on the calling thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace crv::core {

class RowPool {
 public:
  using RowRange = std::function<void(int32_t begin, int32_t end)>;

  RowPool() = default;
  ~RowPool();
  RowPool(const RowPool&) = delete;
  RowPool& operator=(const RowPool&) = delete;

  // Total threads taking part (workers + caller); n <= 0 restores the default.
  void SetThreadCount(int32_t n);
  int32_t ThreadCount() const;

  // Runs body over [0, rows) split into bands of at least minRows rows.
  void ForRows(int32_t rows, int32_t minRows, const RowRange& body);

 private:
  void EnsureWorkers();
  void StopWorkers();
  // One job in flight, on the caller's stack; workers attach to it under
  // the mutex and the caller returns once none is attached.
  struct Job {
    const RowRange* body = nullptr;
    int64_t rows = 0;
    int32_t band = 1;
    std::atomic<int64_t> nextRow{0};
    int32_t attached = 0;  // workers inside RunBands (under mutex_)
    std::exception_ptr error;
  };

  void WorkerLoop();
  void RunBands(Job& job);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> workers_;
  int32_t requested_ = 0;  // 0 = default (hardware threads)
  bool stopping_ = false;
  uint64_t generation_ = 0;
  Job* job_ = nullptr;  // the job workers may still attach to
};

// Runs body over the rows on the engine's pool (serially when rows are few).
void ParallelRows(int32_t rows, int32_t minRows, const RowPool::RowRange& body);

}  // namespace crv::core
