#include "core/row_pool.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "core/engine_state.h"

namespace crv::core {
namespace {
thread_local bool tInsideJob = false;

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
  std::lock_guard lock(mutex_);
  requested_ = n > 0 ? std::min(n, 256) : 0;
}

int32_t RowPool::ThreadCount() const {
  std::lock_guard lock(mutex_);
  if (requested_ > 0) return requested_;
  static const int32_t usable = UsableProcessors();
  return usable;
}

void RowPool::StopWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  std::lock_guard lock(mutex_);
  stopping_ = false;
}

void RowPool::EnsureWorkers() {
  int32_t want = ThreadCount() - 1;
  if (static_cast<int32_t>(workers_.size()) == want) return;
  StopWorkers();
  for (int32_t i = 0; i < want; ++i) workers_.emplace_back([this] { WorkerLoop(); });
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

void RowPool::WorkerLoop() {
  uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    Job* job = job_;
    if (job == nullptr) continue;  // woken after that job was finished
    ++job->attached;
    lock.unlock();
    RunBands(*job);
    lock.lock();
    if (--job->attached == 0) done_.notify_one();
  }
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
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    ++generation_;
  }
  // Only as many workers as there are bands beyond the caller's first.
  const int32_t wake = std::min<int32_t>(int32_t(workers_.size()), bands - 1);
  for (int32_t i = 0; i < wake; ++i) wake_.notify_one();
  RunBands(job);
  // Every band is claimed; wait for the workers still painting theirs.
  std::unique_lock lock(mutex_);
  job_ = nullptr;
  done_.wait(lock, [&] { return job.attached == 0; });
  // A band that threw ends the job; the caller sees the first failure.
  if (job.error) std::rethrow_exception(job.error);
}

void ParallelRows(int32_t rows, int32_t minRows, const RowPool::RowRange& body) {
  Engine().core.pool.ForRows(rows, minRows, body);
}

}  // namespace crv::core
