// The four-corner polygon warp: a source quad of an RGBA32 image mapped onto
// a destination quad by the homography between them, bilinearly, into a
// destination the caller has pre-filled. Only pixels whose centres lie inside
// the destination quad (edges included) are written.
#pragma once

#include <cstdint>

namespace crv::platform::filters {

// Corners in the order top-left, bottom-left, top-right, bottom-right.
struct Quad {
  int32_t x[4] = {}, y[4] = {};
  bool operator==(const Quad&) const = default;
};

// True when the quad, walked top-left, top-right, bottom-right, bottom-left,
// is strictly convex: no three corners on a line, no crossing edges, no
// corner pushed inside. Only such quads have a homography onto a box.
bool IsWarpableQuad(const Quad& q);

// dst (width x height, rows width * 4) receives src's `from` quad mapped onto
// `to`. When either quad is not warpable nothing is written (dst keeps its
// fill) and the result is still true: there is no mapping to draw. Equal
// quads copy the pixels inside them exactly. Rows run on the engine's pool.
// False only for invalid sizes or pointers.
bool PolygonWarpRGBA32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                       const Quad& from, const Quad& to);

}  // namespace crv::platform::filters
