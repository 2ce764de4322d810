// A small fork-join pool for row loops. The caller takes part, workers sleep on
// a condition variable between jobs, and a job returns only when every row is
// done. Nested calls from inside a job run serially on the calling thread.
// Jobs often come in quick runs (the dabs of a stroke, a fraction of a
// millisecond each), so a worker that has finished one watches for the next
// for a bounded time before it goes back to sleep, and the caller watches for
// its helpers to finish the same way. Each worker has its own mailbox line:
// handing out a job and seeing it done touch no line that every thread shares.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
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
  // The same with the bands cut at multiples of the band height counted from
  // -origin (so the first band may be shorter), each band painted first by
  // the thread that owns its position: a run of jobs over rows that move by
  // little (a stroke's dabs, origin = the first row's page row) finds most of
  // its rows in the cache of the thread that painted them last time. At most
  // maxThreads threads take part.
  void ForRowsAligned(int32_t rows, int32_t minRows, int32_t origin, int32_t maxThreads,
                      const RowRange& body);

 private:
  static constexpr int32_t kMaxOwnedBands = 256;
  // One job in flight, on the caller's stack.
  struct Job {
    const RowRange* body = nullptr;
    int64_t rows = 0;
    int32_t band = 1;
    std::atomic<int64_t> nextRow{0};
    std::exception_ptr error;  // under mutex_
    // Aligned jobs: band k covers rows [k band - shift, (k + 1) band - shift)
    // and is owned by participant (first + k) % participants.
    bool aligned = false;
    int32_t shift = 0, bands = 0, first = 0, participants = 1;
    std::atomic<uint8_t> claimed[kMaxOwnedBands];
  };
  // A worker's mailbox: 0 (empty), a job offered, or a job taken (low bit
  // set). The worker empties it when its bands are done and then no longer
  // touches the job; the caller takes back an offer nobody took, so a helper
  // that was slow to wake never holds a job whose bands are all done.
  static constexpr uintptr_t kTaken = 1;
  struct alignas(64) Mailbox {
    std::atomic<uintptr_t> job{0};
    int32_t self = 0;  // participant number (the caller is 0)
    std::atomic<bool> sleeping{false};
    std::condition_variable wake;
  };

  void EnsureWorkers();
  void StopWorkers();
  void WorkerLoop(Mailbox& box);
  void RunBands(Job& job, int32_t self);
  bool RunBand(Job& job, int64_t begin, int64_t end);
  void Run(int32_t rows, int32_t minRows, int64_t origin, bool aligned, int32_t maxThreads,
           const RowRange& body);
  // Hands the job to the first helpers workers, waking the sleeping ones.
  void HandOut(Job& job, int32_t helpers);
  void WaitForHelpers(Job& job, int32_t helpers);

  mutable std::mutex mutex_;
  std::condition_variable done_;
  std::vector<std::thread> workers_;
  std::unique_ptr<Mailbox[]> boxes_;
  std::atomic<int32_t> requested_{0};  // 0 = default (hardware threads)
  std::atomic<bool> stopping_{false};
  std::atomic<bool> callerSleeping_{false};
};

// Runs body over the rows on the engine's pool (serially when rows are few).
void ParallelRows(int32_t rows, int32_t minRows, const RowPool::RowRange& body);
void ParallelRowsAligned(int32_t rows, int32_t minRows, int32_t origin, int32_t maxThreads,
                         const RowPool::RowRange& body);

}  // namespace crv::core
