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

// Claims bands until none are left. Runs on workers and on the caller.
void RowPool::RunBands() {
  for (;;) {
    int32_t begin;
    {
      std::lock_guard lock(mutex_);
      if (body_ == nullptr || nextRow_ >= rows_) return;
      begin = nextRow_;
      nextRow_ = std::min(rows_, nextRow_ + band_);
      ++busy_;
    }
    tInsideJob = true;
    std::exception_ptr failure;
    try {
      (*body_)(begin, std::min(rows_, begin + band_));
    } catch (...) {
      failure = std::current_exception();
    }
    tInsideJob = false;
    std::lock_guard lock(mutex_);
    if (failure) {
      if (!error_) error_ = failure;
      nextRow_ = rows_;  // the job has failed: no further bands start
    }
    if (--busy_ == 0 && nextRow_ >= rows_) done_.notify_all();
  }
}

void RowPool::WorkerLoop() {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    RunBands();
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
  int32_t band = std::max(minRows, (rows + threads * 4 - 1) / (threads * 4));
  {
    std::lock_guard lock(mutex_);
    body_ = &body;
    rows_ = rows;
    band_ = band;
    nextRow_ = 0;
    busy_ = 0;
    ++generation_;
  }
  wake_.notify_all();
  RunBands();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return nextRow_ >= rows_ && busy_ == 0; });
  body_ = nullptr;
  // A band that threw ends the job; the caller sees the first failure.
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void ParallelRows(int32_t rows, int32_t minRows, const RowPool::RowRange& body) {
  Engine().core.pool.ForRows(rows, minRows, body);
}

}  // namespace crv::core
