/*
 * Uses a bump image as a height map to push source pixels into the destination. Both entry points
 * end in one helper that greys the bump, builds the map, transforms, un-premultiplies and writes
 * through the selection; they differ in where the bump comes from and how strength is scaled.
 */
#include "processing/catalogue/displacement.h"

#include <vector>

#include "core/alpha_ops.h"
#include "core/rng.h"
#include "platform/filters/transform/displacement_maps.h"
#include "platform/imaging/channels.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/script_tile.h"
#include "processing/catalogue/transform_form.h"

namespace crv::processing::catalogue {
namespace {

void Displace(const uint8_t* bump, double strength, int32_t rgb) {
  uint8_t *src = Src32(), *dst = Dst32();
  if (src == nullptr || dst == nullptr || bump == nullptr) return;
  TempBuffer grey(PagePixels());
  if (!grey) return;
  platform::imaging::GreyPlane(bump, PagePixels(), 4, grey.get());
  const auto map = platform::filters::BumpMap(PageW(), grey.get(), PageW(), PageH(), strength);
  // A failed transform leaves here, so the destination is neither un-premultiplied nor written
  // through the selection.
  if (!TransformProcess(src, dst, map, TransformEdge::kFill, rgb)) return;
  Unpremultiply(dst);
  WriteThroughSelection(dst);
}

}  // namespace

void DisplacementBumpRGBA(const uint8_t* bump, double strength, int32_t rgb) {
  Displace(bump, strength * 5, rgb);
}

void DisplacementBumpISLFile(const char* path, double strength, int32_t tileRandom, int32_t rgb) {
  if (Src32() == nullptr || Dst32() == nullptr) return;
  TempBuffer canvas(PagePixels() * 4);
  if (!canvas) return;
  // Declared outside the block so the rendered pixels outlive the script session.
  ScriptImage tile;
  {
    platform::effects::IslSession isl;
    if (!RenderScript(isl, path, tile)) return;
  }
  platform::imaging::ReorderRGBABGRA(tile.bgra.data(), int64_t(tile.width) * tile.height);
  int32_t ox = 0, oy = 0;
  // Only the low byte counts: 257 gives a random start, 256 gives none.
  if (uint8_t(tileRandom) == 1) {
    ox = core::Rand() % tile.width;
    oy = core::Rand() % tile.height;
  }
  TileOver(canvas.get(), PageW(), PageH(), tile.bgra.data(), tile.width, tile.height, ox, oy);
  core::SetBufferAlpha(canvas.get(), PageW(), PageH(), 255);
  Displace(canvas.get(), strength, rgb);
}

}  // namespace crv::processing::catalogue
