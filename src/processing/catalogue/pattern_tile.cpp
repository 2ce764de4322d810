/*
 * Distorts a pattern tile in place by a chain of effect runs, and works out the seed's
 * kaleidoscope centre and the reduced tile sizes. Each run takes the bytes the one before it left,
 * so the order of the runs is part of the result.
 */
#include "processing/catalogue/pattern_tile.h"

#include <algorithm>
#include <cmath>

#include "platform/effects/isl.h"

namespace crv::processing::catalogue {
namespace {

struct Value {
  int32_t slot, value;
};

bool RunOnTile(int32_t id, std::initializer_list<Value> values, uint8_t* tile, int32_t tw,
               int32_t th) {
  platform::effects::IslSession isl;
  if (!isl.Initialize() || !isl.AddEffect(id)) return false;
  for (const Value& v : values) isl.SetEffectValue(v.slot, v.value);
  return isl.ExecuteScriptOnImage(tile, tw, th);
}

}  // namespace

TileCentre PatternCentre(int32_t seed, int32_t tw, int32_t th) {
  const int64_t area = int64_t(tw) * th;
  if (tw <= 0 || th <= 0) return {0, 0};
  // |seed| / 32767 * area stays below 2^46: exact enough in a double, and
  // always inside int64 before the reduction.
  int64_t i = int64_t(std::trunc(double(seed) * (1.0 / 32767.0) * double(area)));
  // The remainder keeps the dividend's sign, so area is added for negative seeds: seed -16384 on a
  // 10 x 10 tile gives i = -50, then 50, so x = 0 and y = 5.
  i = ((i % area) + area) % area;
  return {int32_t(i % tw), int32_t(i / th)};
}

bool DistortPatternTile(uint8_t* tile, int32_t tw, int32_t th, const FilterCall& c) {
  // p4 = 50 works out to 0 and is skipped; 75 gives 180 and 0 gives -360.
  if (c.p4() != 50 && !RunOnTile(51, {{3, Trunc(c.p4() * 7.2 - 360)}, {4, 100}}, tile, tw, th))
    return false;
  if ((c.p1() > 0 || c.p2() > 0) &&
      !RunOnTile(16, {{3, Trunc(c.p1() * 10)}, {4, Trunc(c.p2())}, {6, 0}, {5, 1}}, tile, tw, th))
    return false;
  if (c.p3() > 0) {
    const int32_t a = Trunc(c.p3() * 0.2);
    if (!RunOnTile(13, {{3, a}, {4, a}, {5, 4}, {6, 4}, {7, 0}, {8, 0}, {9, 1}}, tile, tw, th))
      return false;
  }
  if (c.f[1] == 1 && !RunOnTile(6, {{3, 360}, {4, 3}, {5, 3}, {7, 1}}, tile, tw, th)) return false;
  if (c.p5() != 50) {
    // Integer divisions first, as the tilt's values are whole tile fractions.
    const int32_t tx = Trunc(double(tw / 50) * c.p5() - tw);
    const int32_t ty = Trunc(double(th / 50) * c.p5() - th);
    if (!RunOnTile(54, {{3, tx}, {4, ty}}, tile, tw, th)) return false;
  }
  const TileCentre centre = PatternCentre(c.seed, tw, th);
  return RunOnTile(49, {{3, centre.x}, {4, centre.y}, {5, c.f[0] == 0 ? 1 : 2}, {6, 0}}, tile, tw,
                   th);
}

int32_t ReducedTileWidth(int32_t w, double p6) { return std::max(5, Trunc(w * p6 * 0.01)); }
// The order of the factors shows in the result: for a side of 100 at p6 = 29 the width comes to
// 29, but 29 * 0.01 * 100 lands just under 29 and truncates to 28.
int32_t ReducedTileHeight(int32_t h, double p6) { return std::max(5, Trunc(p6 * 0.01 * h)); }

}  // namespace crv::processing::catalogue
