// The noise rows' entry points, one per instruction set, and the choice
// between them at run time. The wider paths compile the same templates for
// AVX2 or AVX-512 registers (no FMA: the baseline's exact roundings).
// Wide lanes are passed only inside the always-inlined templates, never
// across a call, so the vector argument ABI does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <atomic>

#include "platform/filters/transform/displacement_maps.h"
#include "platform/filters/transform/noise_rows.h"
#include "platform/system/cpu_paths.h"

namespace crv::platform::filters::noise {
namespace {

void Marble4(const MarbleTerms& m, int32_t width, int32_t base, float* mx, float* my) {
  MarbleGroup<Lanes4>(m, width, base, mx, my);
}
void Perlin4(const PerlinTerms& p, int32_t width, int32_t base, float* mx, float* my) {
  PerlinGroup<Lanes4>(p, width, base, mx, my);
}
bool Always() { return true; }

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void Marble8(const MarbleTerms& m, int32_t width, int32_t base,
                                             float* mx, float* my) {
  MarbleGroup<Lanes8>(m, width, base, mx, my);
}
__attribute__((target("avx2"))) void Perlin8(const PerlinTerms& p, int32_t width, int32_t base,
                                             float* mx, float* my) {
  PerlinGroup<Lanes8>(p, width, base, mx, my);
}
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

__attribute__((target("avx512f"))) void Marble16(const MarbleTerms& m, int32_t width, int32_t base,
                                                 float* mx, float* my) {
  MarbleGroup<Lanes16>(m, width, base, mx, my);
}
__attribute__((target("avx512f"))) void Perlin16(const PerlinTerms& p, int32_t width, int32_t base,
                                                 float* mx, float* my) {
  PerlinGroup<Lanes16>(p, width, base, mx, my);
}
bool HasAvx512() { return __builtin_cpu_supports("avx512f"); }
#endif

// Narrowest first; every path gives the same bits.
constexpr Path kPaths[] = {
    {4, Always, Marble4, Perlin4},
#if defined(__x86_64__) && defined(__GNUC__)
    {8, HasAvx2, Marble8, Perlin8},
    {16, HasAvx512, Marble16, Perlin16},
#endif
};

std::atomic<int32_t> laneCap{0};  // 0: no cap

}  // namespace

const Path& ChosenPath() {
  // Forcing the baseline forms everywhere forces this one too.
  const int32_t cap = UseAvx2() ? laneCap.load(std::memory_order_relaxed) : 4;
  const Path* chosen = &kPaths[0];
  for (const Path& p : kPaths)
    if ((cap == 0 || p.lanes <= cap) && p.supported()) chosen = &p;
  return *chosen;
}

}  // namespace crv::platform::filters::noise

namespace crv::platform::filters {

int32_t CapNoiseLanes(int32_t lanes) {
  noise::laneCap.store(lanes, std::memory_order_relaxed);
  return noise::ChosenPath().lanes;
}

}  // namespace crv::platform::filters
