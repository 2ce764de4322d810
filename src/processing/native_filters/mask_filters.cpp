// The two filters that write the selection mask instead of the image. They
// need an image of the page's size (the mask is page-sized) and visit
// interior pixels only.
#include <algorithm>
#include <cstdlib>

#include "core/engine_state.h"
#include "processing/native_filters/filter_access.h"

namespace crv::processing::native {
namespace {

uint16_t* PageMask(const Access& im) {
  const core::CoreState& c = Engine().core;
  if (im.W() != c.pageWidth || im.H() != c.pageHeight) return nullptr;
  return Engine().mask.mask;
}

}  // namespace

// Marks pixels with trunc((1 - k2) 65535) where, in some colour channel, all
// eight neighbours (f2) or both vertical or both horizontal neighbours (no
// f2) differ from the pixel by more than trunc(k1 255).
void MaskDetail() {
  const FilterParams& p = Params();
  Access im;
  uint16_t* mask = PageMask(im);
  if (mask == nullptr) return;
  const uint16_t mark = uint16_t((1 - p.k2) * 65535);
  const int32_t a = int32_t(p.k1 * 255);
  for (int32_t y = 1; y + 1 < im.H(); ++y)
    for (int32_t x = 1; x + 1 < im.W(); ++x) {
      const Px c = im.Read(x, y);
      bool marked = false;
      for (int ch = 0; ch < 3 && !marked; ++ch) {
        auto far = [&](int32_t dx, int32_t dy) {
          return std::abs(im.Read(x + dx, y + dy)[ch] - c[ch]) > a;
        };
        if (p.f2 == 1) {
          marked = far(-1, -1) && far(0, -1) && far(1, -1) && far(-1, 0) && far(1, 0) &&
                   far(-1, 1) && far(0, 1) && far(1, 1);
        } else {
          marked = (far(0, -1) && far(0, 1)) || (far(-1, 0) && far(1, 0));
        }
      }
      if (marked) mask[int64_t(y) * im.W() + x] = mark;
    }
}

// Above hiT = trunc(k1 255) the mask falls with brightness, below
// loT = trunc(k2 255) it rises with it; between it is left alone:
// h > hiT: trunc(min(255, (255 - h) 255 / span1) / 255 * 65535), span1 = max(1, 255 - hiT);
// h < loT: trunc(min(255, h 255 / span2) / 255 * 65535), span2 = max(1, loT).
void MaskHighLow() {
  const FilterParams& p = Params();
  Access im;
  uint16_t* mask = PageMask(im);
  if (mask == nullptr) return;
  const int32_t hiT = int32_t(p.k1 * 255), loT = int32_t(p.k2 * 255);
  const double span1 = std::max(1, 255 - hiT), span2 = std::max(1, loT);
  for (int32_t y = 1; y + 1 < im.H(); ++y)
    for (int32_t x = 1; x + 1 < im.W(); ++x) {
      const int32_t h = im.Lum(x, y);
      double v;
      if (h > hiT)
        v = std::min(255.0, (255 - h) * (255 / span1));
      else if (h < loT)
        v = std::min(255.0, h * (255 / span2));
      else
        continue;
      mask[int64_t(y) * im.W() + x] = uint16_t(v / 255 * 65535);
    }
}

}  // namespace crv::processing::native
