// The tile steps "Patternizer" and "Pattern Explorer" share: the centre of
// the kaleidoscope from the seed, and the up to six effects that distort the
// tile before it is repeated over the page.
#pragma once

#include <cstdint>

#include "processing/catalogue/filter_call.h"

namespace crv::processing::catalogue {

struct TileCentre {
  int32_t x, y;
};

// i = trunc(seed / 32767 * tw * th) in 64 bits, reduced into 0..tw*th-1 (any
// host seed, any tile size); x = i mod tw, y = i div th. Zero for an empty tile.
TileCentre PatternCentre(int32_t seed, int32_t tw, int32_t th);

// The tile's effects (each its own effect-library run, no channel reorder):
// rotate (p4 != 50), waves (p1 or p2 > 0), sine distortion (p3 > 0), twirl
// (f2), tilt (p5 != 50), then always the kaleidoscope. False when a run fails
// (the tile then holds the effects before it).
bool DistortPatternTile(uint8_t* tile, int32_t tw, int32_t th, const FilterCall& call);

// The size the tile is reduced to when p6 < 100: max(5, trunc(w * p6 * 0.01))
// by max(5, trunc(p6 * 0.01 * h)), each in that order of operations.
int32_t ReducedTileWidth(int32_t w, double p6);
int32_t ReducedTileHeight(int32_t h, double p6);

}  // namespace crv::processing::catalogue
