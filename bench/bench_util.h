// Shared by the benchmarks: a memcpy reference timed in the same run, so each
// case reports its time as a ratio to copying the same bytes.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace crv::bench {

// Two touched buffers of `bytes` bytes: memcpy between them is the reference.
class MemcpyReference {
 public:
  explicit MemcpyReference(size_t bytes) : a_(bytes, 1), b_(bytes, 2) {}
  double Seconds() {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(b_.data(), a_.data(), a_.size());
    benchmark::DoNotOptimize(b_.data());
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }

 private:
  std::vector<uint8_t> a_, b_;
};

// The best of `runs` copies of `bytes` bytes between touched buffers, in seconds.
inline double BestMemcpySeconds(size_t bytes, int runs = 20) {
  MemcpyReference reference(bytes);
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, reference.Seconds());
  return best;
}

template <class F>
double TimeSeconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Reports the operation's time (manual time) and its ratio to memcpy.
inline void Report(benchmark::State& state, double opSeconds, double refSeconds, int64_t bytes) {
  state.counters["x_memcpy"] = opSeconds / refSeconds;
  state.counters["memcpy_ms"] = benchmark::Counter(refSeconds * 1e3 / double(state.iterations()));
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

}  // namespace crv::bench
