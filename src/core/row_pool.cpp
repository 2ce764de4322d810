#include "core/row_pool.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <climits>
#include <exception>
#include <utility>

#include "core/engine_state.h"
#include "platform/system/usable_cpus.h"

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

}  // namespace

RowPool::~RowPool() { StopWorkers(); }

void RowPool::SetThreadCount(int32_t n) {
  StopWorkers();
  requested_.store(n > 0 ? std::min(n, 256) : 0);
}

int32_t RowPool::ThreadCount() const {
  if (const int32_t n = requested_.load(std::memory_order_relaxed); n > 0) return n;
  // More threads than usable processors only queue.
  static const int32_t usable = platform::UsableProcessors();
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
  for (int32_t i = 0; i < want; ++i) boxes_[i].self = i + 1;
  for (int32_t i = 0; i < want; ++i)
    workers_.emplace_back([this, box = &boxes_[i]] { WorkerLoop(*box); });
}

// Runs one band; false once a band has failed (the job then ends).
bool RowPool::RunBand(Job& job, int64_t begin, int64_t end) {
  tInsideJob = true;
  try {
    (*job.body)(int32_t(begin), int32_t(end));
  } catch (...) {
    tInsideJob = false;
    std::lock_guard lock(mutex_);
    if (!job.error) job.error = std::current_exception();
    job.nextRow.store(job.rows, std::memory_order_relaxed);  // no further bands start
    return false;
  }
  tInsideJob = false;
  return true;
}

// Claims bands until none are left. Runs on workers and on the caller; a
// claim is one atomic operation, so threads never queue on the mutex for rows.
// Aligned jobs go through the participant's own bands first, then take over
// whatever is left (a thread that was slow to come holds nothing up).
void RowPool::RunBands(Job& job, int32_t self) {
  if (!job.aligned) {
    for (;;) {
      const int64_t begin = job.nextRow.fetch_add(job.band, std::memory_order_relaxed);
      if (begin >= job.rows) return;
      if (!RunBand(job, begin, std::min<int64_t>(job.rows, begin + job.band))) return;
    }
  }
  auto tryBand = [&](int32_t k) {
    if (job.nextRow.load(std::memory_order_relaxed) >= job.rows) return false;  // failed
    if (job.claimed[k].exchange(1, std::memory_order_relaxed) != 0) return true;
    const int64_t begin = std::max<int64_t>(0, int64_t(k) * job.band - job.shift);
    const int64_t end = std::min<int64_t>(job.rows, int64_t(k + 1) * job.band - job.shift);
    return RunBand(job, begin, end);
  };
  // Own bands: (first + k) % participants == self.
  const int32_t own = ((self - job.first) % job.participants + job.participants) % job.participants;
  for (int32_t k = own; k < job.bands; k += job.participants)
    if (!tryBand(k)) return;
  for (int32_t t = 0; t < job.bands; ++t)
    if (!tryBand((own + t) % job.bands)) return;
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
    RunBands(*reinterpret_cast<Job*>(offer), box.self);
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
  Run(rows, minRows, 0, false, INT32_MAX, body);
}

void RowPool::ForRowsAligned(int32_t rows, int32_t minRows, int32_t origin, int32_t maxThreads,
                             const RowRange& body) {
  Run(rows, minRows, origin, true, maxThreads, body);
}

void RowPool::Run(int32_t rows, int32_t minRows, int64_t origin, bool aligned, int32_t maxThreads,
                  const RowRange& body) {
  if (rows <= 0) return;
  minRows = std::max(1, minRows);
  int32_t threads = tInsideJob ? 1 : std::min(ThreadCount(), std::max(1, maxThreads));
  if (threads <= 1 || rows < 2 * minRows) {
    body(0, rows);
    return;
  }
  EnsureWorkers();
  // About four bands per thread balances uneven rows without much overhead.
  const int32_t band = std::max(minRows, (rows + threads * 4 - 1) / (threads * 4));
  Job job;
  job.body = &body;
  job.rows = rows;
  job.band = band;
  // Band positions counted from page row 0: k0 = floor(origin / band).
  const int64_t k0 = origin >= 0 ? origin / band : -((-origin + band - 1) / band);
  job.shift = int32_t(origin - k0 * band);
  job.bands = int32_t((rows + job.shift + band - 1) / band);
  job.aligned = aligned && job.bands <= kMaxOwnedBands;
  if (!job.aligned) job.shift = 0, job.bands = (rows + band - 1) / band;
  // Only as many helpers as there are bands beyond the caller's first.
  const int32_t helpers = std::min({int32_t(workers_.size()), threads - 1, job.bands - 1});
  job.participants = helpers + 1;
  job.first = int32_t(((k0 % job.participants) + job.participants) % job.participants);
  for (int32_t k = 0; k < job.bands && job.aligned; ++k)
    job.claimed[k].store(0, std::memory_order_relaxed);
  HandOut(job, helpers);
  RunBands(job, 0);
  WaitForHelpers(job, helpers);
  // A band that threw ends the job; the caller sees the first failure.
  if (job.error) std::rethrow_exception(job.error);
}

void ParallelRows(int32_t rows, int32_t minRows, const RowPool::RowRange& body) {
  Engine().core.pool.ForRows(rows, minRows, body);
}

void ParallelRowsAligned(int32_t rows, int32_t minRows, int32_t origin, int32_t maxThreads,
                         const RowPool::RowRange& body) {
  Engine().core.pool.ForRowsAligned(rows, minRows, origin, maxThreads, body);
}

}  // namespace crv::core
