// Effects 25 and 26 on the neighbourhood filters' maximum and minimum.
#include "platform/effects/distort_kernels.h"
#include "platform/effects/kernels.h"
#include "platform/filters/neighbourhood/neighbourhood.h"

namespace crv::platform::effects {
namespace {

void RunRank(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height,
             filters::RankFilter filter) {
  const ImageCopy copy(bgra, width, height);  // kept from call to call
  filters::Rank({copy.get(), width, height, 4}, {bgra, width, height, 4}, filter, v[3],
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
