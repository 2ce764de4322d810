// Effects 25 and 26 on the neighbourhood filters' maximum and minimum.
#include <vector>

#include "platform/effects/kernels.h"
#include "platform/filters/neighbourhood/neighbourhood.h"

namespace crv::platform::effects {
namespace {

void RunRank(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height,
             filters::RankFilter filter) {
  std::vector<uint8_t> copy(bgra, bgra + int64_t(width) * height * 4);
  filters::Rank({copy.data(), width, height, 4}, {bgra, width, height, 4}, filter, v[3],
                filters::kAllChannels);
}

}  // namespace

void RunMaximum(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  RunRank(v, bgra, width, height, filters::RankFilter::kMaximum);
}

void RunMinimum(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  RunRank(v, bgra, width, height, filters::RankFilter::kMinimum);
}

}  // namespace crv::platform::effects
