// The drawn effects: generators that draw seeded shapes (lines, circles,
// rectangles, splines, blobs, worms, points, trees, fibres) anti-aliased
// into a coverage plane and lay the ink onto the image through it with the
// effect's style, and generators of a value per pixel (sine plasma, fractal
// plasma, geometric patterns). Also the relief shading shared by the emboss,
// bump and edge effects and the catalogue's emboss and bevel.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/effects/effects.h"
#include "platform/effects/kernels.h"

namespace crv::platform::effects {

// One anti-aliased shape of a coverage plane. Sizes are in pixels; amount
// (0..1) scales its coverage.
struct Shape {
  enum Kind : uint8_t { kSegment, kDisc, kRect, kBlob } kind = kSegment;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // segment ends; disc, rect and blob centre in x0, y0
  float radius = 0;     // half width of a segment, radius of a disc or blob, half width of a rect
  float radiusY = 0;    // half height of a rect
  float thickness = 0;  // outline width of a disc or rect; 0 fills
  float soft = 1;       // edge ramp width, at least 1
  float amount = 1;
};

// Rasterises the shapes into a coverage plane (max of coverages; blobs add)
// and lays ink over the image where it is covered: each covered pixel moves
// from its value towards the styled pixel (f = 255) by the coverage.
// Runs in row bands on the engine's pool. Shapes are drawn in order until
// their boxes would cover the image 64 times over; the rest are left out.
void DrawShapes(const std::vector<Shape>& shapes, int32_t style, const uint8_t ink[3],
                uint8_t* bgra, int32_t width, int32_t height);

// A seeded stream of random numbers for the shape generators.
class ShapeRandom {
 public:
  ShapeRandom(int32_t seed, uint32_t effect) : seed_(uint32_t(seed)), effect_(effect) {}
  uint32_t Next() { return Hash(seed_, effect_, counter_++, 0x5EED); }
  float Uniform() { return float(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
  float Between(float a, float b) { return a + (b - a) * Uniform(); }

 private:
  uint32_t seed_, effect_, counter_ = 0;
};

// Edge ramp in pixels from a softness slot (0..25): slot / 10, at least 1.
float SoftFromSlot(int32_t slot);
// A size scaled down by a random share of variation percent.
float Vary(ShapeRandom& rnd, float size, int32_t variationPercent);

void RunLines(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunCircles(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunRectangles(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunSplines(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunBlobs(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunWorms(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunPoints(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunTrees(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunFibers(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunSinePlasma(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunFractalPlasma(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunPattern(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);

// The largest shape count a drawn effect takes.
constexpr int32_t kMaxShapes = 1 << 22;

}  // namespace crv::platform::effects
