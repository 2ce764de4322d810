// The displacement names and the page reduction.
#include <cstring>

#include "core/errors.h"
#include "core/transfer.h"
#include "platform/imaging/overlay.h"
#include "platform/imaging/resample.h"
#include "processing/catalogue/displacement.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {

// Layer slot 255 as the bump map; an empty slot leaves the zeroed copy flat,
// so nothing moves. The copy is freed on every path, a failure included.
void DistortByScratchLayer(const FilterCall& c) {
  TempBuffer bump(PagePixels() * 4);
  if (!bump) return;
  try {
    core::GetRGBA32Layer(bump.get(), c.width * 4, 255);
    Refresh();
    if (uint8_t* src = Src32()) Premultiply(src);
    DisplacementBumpRGBA(bump.get(), c.p1(), c.rgb);
  } catch (...) {
    core::SetLastError("GetRGBA32Layer Excpt");
  }
}

void DisplacementBump(const FilterCall& c) {
  Refresh();
  if (uint8_t* src = Src32()) Premultiply(src);
  DisplacementBumpISLFile(c.path, c.p1(), c.f[0], c.rgb);
}

// The source as it stands, resized to (100 - p1) percent and placed by option
// (x) and variant (y): 0 at the start, 1 centred, otherwise at the end, on a
// transparent page. At p1 = 100 the size is 0 and nothing is written.
void Reduce(const FilterCall& c) {
  namespace im = platform::imaging;
  const int32_t w = c.width, h = c.height;
  const int32_t rw = Trunc(w * (100 - c.p1()) * 0.01), rh = Trunc((100 - c.p1()) * 0.01 * h);
  uint8_t *src = Src32(), *dst = Dst32();
  if (src == nullptr || dst == nullptr || rw < 1 || rh < 1 || rw > w || rh > h) return;
  TempBuffer small(int64_t(rw) * rh * 4);
  if (!small) return;
  const int32_t mode =
      w >= 5 && h >= 5 && rw >= 5 && rh >= 5 ? im::kResampleLanczos3 : im::kResampleBicubic;
  if (!im::ResizeRGBA32(src, w, h, int64_t(w) * 4, small.get(), rw, rh, int64_t(rw) * 4, mode))
    return;
  auto place = [](int32_t choice, int32_t page, int32_t size) {
    return choice == 0 ? 0 : choice == 1 ? page / 2 - size / 2 : page - size;
  };
  std::memset(dst, 0, size_t(PagePixels()) * 4);
  im::OverlayImage(dst, w, h, 4, int64_t(w) * 4, small.get(), rw, rh, int64_t(rw) * 4,
                   place(c.option, w, rw), place(c.variant, h, rh), 1.0);
  WriteThroughSelection(dst);
}

}  // namespace crv::processing::catalogue
