#include "core/row_pool.h"

#include <sched.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "core/engine_state.h"

namespace crv::core {
namespace {
thread_local bool tInsideJob = false;

// How long a worker watches for the next job, and the caller for its workers,
// before sleeping: well above a futex wake-up, well below anything a user sees.
constexpr auto kSpin = std::chrono::microseconds(50);

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

// Calls done() until it holds or kSpin has passed; true when it held.
template <class Done>
bool SpinUntil(Done done) {
  const auto end = std::chrono::steady_clock::now() + kSpin;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (done()) return true;
      Relax();
    }
    if (std::chrono::steady_clock::now() >= end) return done();
  }
}

// The processors this process may run on: more threads than that only queue.
int32_t UsableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}
}  // namespace

RowPool::~RowPool() { StopWorkers(); }

void RowPool::SetThreadCount(int32_t n) {
  StopWorkers();
  requested_.store(n > 0 ? std::min(n, 256) : 0);
}

int32_t RowPool::ThreadCount() const {
  if (const int32_t n = requested_.load(std::memory_order_relaxed); n > 0) return n;
  static const int32_t usable = UsableProcessors();
  return usable;
}

void RowPool::StopWorkers() {
  stopping_.store(true);
  for (size_t i = 0; i < workers_.size(); ++i) {
    std::lock_guard lock(mutex_);  // a worker is either waiting or sees the stop
    boxes_[i].wake.notify_one();
  }
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  boxes_.reset();
  stopping_.store(false);
}

void RowPool::EnsureWorkers() {
  int32_t want = ThreadCount() - 1;
  if (static_cast<int32_t>(workers_.size()) == want) return;
  StopWorkers();
  boxes_ = std::make_unique<Mailbox[]>(size_t(want));
  for (int32_t i = 0; i < want; ++i)
    workers_.emplace_back([this, box = &boxes_[i]] { WorkerLoop(*box); });
}

// Claims bands until none are left. Runs on workers and on the caller; the
// claim is one atomic add, so threads never queue on the mutex for rows.
void RowPool::RunBands(Job& job) {
  for (;;) {
    const int64_t begin = job.nextRow.fetch_add(job.band, std::memory_order_relaxed);
    if (begin >= job.rows) return;
    const int32_t b = int32_t(begin), e = int32_t(std::min<int64_t>(job.rows, begin + job.band));
    tInsideJob = true;
    try {
      (*job.body)(b, e);
    } catch (...) {
      tInsideJob = false;
      std::lock_guard lock(mutex_);
      if (!job.error) job.error = std::current_exception();
      job.nextRow.store(job.rows, std::memory_order_relaxed);  // no further bands start
      return;
    }
    tInsideJob = false;
  }
}

// A sleeper marks itself before it looks at its mailbox, and HandOut fills the
// mailbox before it looks at the mark (both sequentially consistent), so one
// of them sees the other; the same holds for the caller and done_.
void RowPool::WorkerLoop(Mailbox& box) {
  for (;;) {
    auto ready = [&] { return box.job.load() != 0 || stopping_.load(); };
    if (!SpinUntil(ready)) {
      std::unique_lock lock(mutex_);
      box.sleeping.store(true);
      box.wake.wait(lock, ready);
      box.sleeping.store(false);
    }
    if (stopping_.load()) return;
    uintptr_t offer = box.job.load();
    if (offer == 0 || !box.job.compare_exchange_strong(offer, offer | kTaken)) continue;
    RunBands(*reinterpret_cast<Job*>(offer));
    box.job.store(0);
    if (callerSleeping_.load()) {
      std::lock_guard lock(mutex_);
      done_.notify_one();
    }
  }
}

void RowPool::HandOut(Job& job, int32_t helpers) {
  for (int32_t i = 0; i < helpers; ++i) {
    boxes_[i].job.store(reinterpret_cast<uintptr_t>(&job));
    if (boxes_[i].sleeping.load()) {
      std::lock_guard lock(mutex_);
      boxes_[i].wake.notify_one();
    }
  }
}

// Every band is claimed; waits for the helpers still painting theirs.
void RowPool::WaitForHelpers(Job& job, int32_t helpers) {
  for (int32_t i = 0; i < helpers; ++i) {
    uintptr_t offer = reinterpret_cast<uintptr_t>(&job);
    boxes_[i].job.compare_exchange_strong(offer, 0);  // fails once taken
  }
  auto done = [&] {
    for (int32_t i = 0; i < helpers; ++i)
      if (boxes_[i].job.load() != 0) return false;
    return true;
  };
  if (SpinUntil(done)) return;
  std::unique_lock lock(mutex_);
  callerSleeping_.store(true);
  done_.wait(lock, done);
  callerSleeping_.store(false);
}

void RowPool::ForRows(int32_t rows, int32_t minRows, const RowRange& body) {
  if (rows <= 0) return;
  minRows = std::max(1, minRows);
  int32_t threads = tInsideJob ? 1 : ThreadCount();
  if (threads <= 1 || rows < 2 * minRows) {
    body(0, rows);
    return;
  }
  EnsureWorkers();
  // About four bands per thread balances uneven rows without much overhead.
  const int32_t band = std::max(minRows, (rows + threads * 4 - 1) / (threads * 4));
  const int32_t bands = (rows + band - 1) / band;
  Job job;
  job.body = &body;
  job.rows = rows;
  job.band = band;
  // Only as many helpers as there are bands beyond the caller's first.
  const int32_t helpers = std::min<int32_t>(int32_t(workers_.size()), bands - 1);
  HandOut(job, helpers);
  RunBands(job);
  WaitForHelpers(job, helpers);
  // A band that threw ends the job; the caller sees the first failure.
  if (job.error) std::rethrow_exception(job.error);
}

void ParallelRows(int32_t rows, int32_t minRows, const RowPool::RowRange& body) {
  Engine().core.pool.ForRows(rows, minRows, body);
}

}  // namespace crv::core
