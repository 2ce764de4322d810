/*
 * Resamples the page buffer through an inverse map in premultiplied form, so colour counts by its
 * alpha wherever samples mix, and writes the result through the selection only if the remap
 * succeeded.
 */
#include "processing/catalogue/transform_form.h"

#include "core/row_pool.h"
#include "processing/catalogue/pipelines.h"

namespace crv::processing::catalogue {

bool TransformProcess(const uint8_t* src, uint8_t* dst, const platform::imaging::InverseRowMap& map,
                      TransformEdge edge, int32_t rgb) {
  namespace im = platform::imaging;
  const uint8_t clear[4] = {0, 0, 0, 0};
  const bool fill = edge == TransformEdge::kFill;
  if (!im::RemapRGBA32(src, dst, PageW(), PageH(), map,
                       fill ? im::RemapEdge::kFill : im::RemapEdge::kClamp, clear))
    return false;
  if (!fill) return true;
  // Red sits in the lowest byte: 0x0080FF gives r = 255, g = 128, b = 0, and bits 24 and up are
  // dropped.
  const uint8_t r = uint8_t(rgb), g = uint8_t(rgb >> 8), b = uint8_t(rgb >> 16);
  // Held in 64 bits so that the byte offsets begin * w * 4 and end * w * 4 are not computed in 32
  // bits.
  const int64_t w = PageW();
  core::ParallelRows(PageH(), 64, [&](int32_t begin, int32_t end) {
    for (uint8_t *p = dst + begin * w * 4, *stop = dst + end * w * 4; p != stop; p += 4)
      if (p[3] == 0) p[0] = r, p[1] = g, p[2] = b;
  });
  return true;
}

void TransformForm(const FilterCall& call, const platform::imaging::InverseRowMap& map,
                   TransformEdge edge) {
  Refresh();
  uint8_t *src = Src32(), *dst = Dst32();
  if (src == nullptr || dst == nullptr) return;
  Premultiply(src);
  if (!TransformProcess(src, dst, map, edge, call.rgb)) return;
  Unpremultiply(dst);
  WriteThroughSelection(dst);
}

}  // namespace crv::processing::catalogue
