// The shape generators. Every shape's position, size and turn come from the
// effect's seed; sizes given in tenths (or hundredths) of a pixel keep the
// sliders fine-grained. A run stops adding shapes at kMaxShapes.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/row_pool.h"
#include "platform/effects/drawn.h"

namespace crv::platform::effects {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Draws the shapes in the ink of slots inkSlot..inkSlot + 2 with the style of styleSlot.
void DrawInInk(const std::vector<Shape>& shapes, const EffectValues& v, int32_t inkSlot,
               int32_t styleSlot, uint8_t* bgra, int32_t width, int32_t height) {
  uint8_t ink[3];
  for (int32_t k = 0; k < 3; ++k) ink[k] = uint8_t(v[inkSlot + k]);
  DrawShapes(shapes, v[styleSlot], ink, bgra, width, height);
}

float Amount(ShapeRandom& rnd, bool randomIntensity) {
  return randomIntensity ? rnd.Between(0.15f, 1.0f) : 1.0f;
}

// At most kMaxShapes, and at most 16 a pixel on small images.
int64_t Limit(int32_t width, int32_t height) {
  return std::min<int64_t>(kMaxShapes, std::max<int64_t>(4096, int64_t(width) * height * 16));
}

Shape Segment(float x0, float y0, float x1, float y1, float halfWidth, float soft, float amount) {
  Shape s;
  s.kind = Shape::kSegment;
  s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
  s.radius = std::max(0.5f, halfWidth);
  s.soft = soft, s.amount = amount;
  return s;
}

// Catmull-Rom point of the span p1..p2 at t.
float CatmullRom(float p0, float p1, float p2, float p3, float t) {
  return 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                 (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
}

}  // namespace

// 3 seed, 4 count, 5 length (1/10 px), 6 angle (degrees), 7 softness,
// 8-10 ink, 14 style, 15 random angles, 16 random intensity, 17 length
// variation %, 18 width (1/10 px).
void RunLines(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  ShapeRandom rnd(v[3], 1);
  const float soft = SoftFromSlot(v[7]), halfWidth = float(v[18]) * 0.05f;
  const float fixedAngle = float(v[6]) * kPi / 180.0f;
  std::vector<Shape> shapes;
  const int64_t limit = Limit(width, height);
  for (int32_t i = 0; i < v[4] && int64_t(shapes.size()) < limit; ++i) {
    const float cx = rnd.Between(0, float(width)), cy = rnd.Between(0, float(height));
    const float angle = v[15] != 0 ? rnd.Between(0, 2 * kPi) : fixedAngle;
    const float half = Vary(rnd, float(v[5]) * 0.1f, v[17]) * 0.5f;
    const float dx = std::cos(angle) * half, dy = std::sin(angle) * half;
    shapes.push_back(
        Segment(cx - dx, cy - dy, cx + dx, cy + dy, halfWidth, soft, Amount(rnd, v[16] != 0)));
  }
  DrawInInk(shapes, v, 8, 14, bgra, width, height);
}

// 3 seed, 4 count, 5 radius (1/10 px), 7 softness, 8-10 ink, 14 style,
// 15 random intensity, 16 filled, 17 radius variation %, 18 outline width
// (1/10 px; 0 fills).
void RunCircles(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  ShapeRandom rnd(v[3], 2);
  std::vector<Shape> shapes;
  const int64_t limit = Limit(width, height);
  for (int32_t i = 0; i < v[4] && int64_t(shapes.size()) < limit; ++i) {
    Shape s;
    s.kind = Shape::kDisc;
    s.x0 = rnd.Between(0, float(width)), s.y0 = rnd.Between(0, float(height));
    s.radius = Vary(rnd, float(v[5]) * 0.1f, v[17]);
    s.thickness = v[16] != 0 ? 0.0f : std::max(0.0f, float(v[18]) * 0.1f);
    s.soft = SoftFromSlot(v[7]);
    s.amount = Amount(rnd, v[15] != 0);
    shapes.push_back(s);
  }
  DrawInInk(shapes, v, 8, 14, bgra, width, height);
}

// 3 seed, 4 count, 5 width and 6 height (1/10 px), 7 softness, 8-10 ink,
// 14 style, 15 random intensity, 16 filled, 17 size variation %, 18 outline
// width (1/10 px; 0 fills).
void RunRectangles(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  ShapeRandom rnd(v[3], 3);
  std::vector<Shape> shapes;
  const int64_t limit = Limit(width, height);
  for (int32_t i = 0; i < v[4] && int64_t(shapes.size()) < limit; ++i) {
    Shape s;
    s.kind = Shape::kRect;
    s.x0 = rnd.Between(0, float(width)), s.y0 = rnd.Between(0, float(height));
    const float k = Vary(rnd, 1.0f, v[17]);
    s.radius = float(v[5]) * 0.05f * k, s.radiusY = float(v[6]) * 0.05f * k;
    s.thickness = v[16] != 0 ? 0.0f : float(v[18]) * 0.1f;
    s.soft = SoftFromSlot(v[7]);
    s.amount = Amount(rnd, v[15] != 0);
    shapes.push_back(s);
  }
  DrawInInk(shapes, v, 8, 14, bgra, width, height);
}

// 3 seed, 4 count, 5 bends (the curve passes through bends + 2 points, at
// most one every 6 pixels of its length),
// 7 length (1/10 px), 8 softness, 9-11 ink, 15 style, 16 random intensity,
// 17 length variation %, 18 width (1/10 px).
void RunSplines(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  ShapeRandom rnd(v[3], 4);
  // Spans of at least 6 pixels: finer bends would only thicken the curve.
  const int32_t maxSpans = std::max(1, int32_t(float(v[7]) * 0.1f / 6.0f));
  const int32_t points = std::min(v[5] + 1, maxSpans) + 1;
  constexpr int32_t kMaxSamples = 6;  // per span; about one every 6 pixels
  const float soft = SoftFromSlot(v[8]), halfWidth = float(v[18]) * 0.05f;
  std::vector<Shape> shapes;
  const int64_t limit = Limit(width, height);
  std::vector<float> xs(size_t(points) + 2), ys(size_t(points) + 2);
  for (int32_t i = 0; i < v[4] && int64_t(shapes.size()) < limit; ++i) {
    const float step = Vary(rnd, float(v[7]) * 0.1f, v[17]) / float(points - 1);
    float x = rnd.Between(0, float(width)), y = rnd.Between(0, float(height));
    float heading = rnd.Between(0, 2 * kPi);
    for (int32_t p = 1; p <= points; ++p) {
      xs[size_t(p)] = x, ys[size_t(p)] = y;
      heading += rnd.Between(-1.2f, 1.2f);
      x += std::cos(heading) * step, y += std::sin(heading) * step;
    }
    // End points repeated so the curve reaches them.
    xs[0] = xs[1], ys[0] = ys[1];
    xs[size_t(points) + 1] = xs[size_t(points)], ys[size_t(points) + 1] = ys[size_t(points)];
    const float amount = Amount(rnd, v[16] != 0);
    const int32_t samples = std::clamp(int32_t(step / 6.0f), 1, kMaxSamples);
    for (int32_t p = 1; p < points; ++p) {
      float px = xs[size_t(p)], py = ys[size_t(p)];
      for (int32_t k = 1; k <= samples; ++k) {
        const float t = float(k) / float(samples);
        const auto at = [&](const std::vector<float>& a) {
          return CatmullRom(a[size_t(p) - 1], a[size_t(p)], a[size_t(p) + 1], a[size_t(p) + 2], t);
        };
        const float nx = at(xs), ny = at(ys);
        shapes.push_back(Segment(px, py, nx, ny, halfWidth, soft, amount));
        px = nx, py = ny;
      }
    }
  }
  DrawInInk(shapes, v, 9, 15, bgra, width, height);
}

// 3 seed, 4 count, 5 radius (1/10 px), 7-9 ink, 13 style, 14 random
// intensity. Blobs fall off softly from their centre and add up where they
// overlap.
void RunBlobs(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  ShapeRandom rnd(v[3], 20);
  std::vector<Shape> shapes;
  const int64_t limit = Limit(width, height);
  for (int32_t i = 0; i < v[4] && int64_t(shapes.size()) < limit; ++i) {
    Shape s;
    s.kind = Shape::kBlob;
    s.x0 = rnd.Between(0, float(width)), s.y0 = rnd.Between(0, float(height));
    s.radius = float(v[5]) * 0.1f * rnd.Between(0.5f, 1.0f);
    s.soft = 1.0f;
    s.amount = Amount(rnd, v[14] != 0);
    shapes.push_back(s);
  }
  DrawInInk(shapes, v, 7, 13, bgra, width, height);
}

// 3 seed, 4 count, 5 length (1/10 px), 6 width (1/100 px), 7 softness,
// 8-10 ink, 14 style, 15 random intensity, 16 wiggle (0..100: the largest
// turn per step, in percent of a right angle).
void RunWorms(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  ShapeRandom rnd(v[3], 37);
  const float soft = SoftFromSlot(v[7]), halfWidth = float(v[6]) * 0.005f;
  const float length = float(v[5]) * 0.1f;
  const int32_t steps = std::clamp(int32_t(length / 2.0f), 1, 16);
  const float step = length / float(steps), turn = float(v[16]) * 0.01f * kPi * 0.5f;
  std::vector<Shape> shapes;
  const int64_t limit = Limit(width, height);
  for (int32_t i = 0; i < v[4] && int64_t(shapes.size()) < limit; ++i) {
    float x = rnd.Between(0, float(width)), y = rnd.Between(0, float(height));
    float heading = rnd.Between(0, 2 * kPi);
    const float amount = Amount(rnd, v[15] != 0);
    for (int32_t k = 0; k < steps; ++k) {
      heading += rnd.Between(-turn, turn);
      const float nx = x + std::cos(heading) * step, ny = y + std::sin(heading) * step;
      shapes.push_back(Segment(x, y, nx, ny, halfWidth, soft, amount));
      x = nx, y = ny;
    }
  }
  DrawInInk(shapes, v, 8, 14, bgra, width, height);
}

// 3 seed, 4 count, 5 diameter in pixels (0 draws single pixels), 6-8 ink,
// 12 style, 13 random intensity, 14 size variation %.
void RunPoints(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  ShapeRandom rnd(v[3], 43);
  std::vector<Shape> shapes;
  const int64_t limit = Limit(width, height);
  for (int32_t i = 0; i < v[4] && int64_t(shapes.size()) < limit; ++i) {
    Shape s;
    s.kind = Shape::kDisc;
    s.x0 = rnd.Between(0, float(width)), s.y0 = rnd.Between(0, float(height));
    s.radius = std::max(0.5f, Vary(rnd, float(v[5]) * 0.5f, v[14]));
    s.soft = 1.0f;
    s.amount = Amount(rnd, v[13] != 0);
    shapes.push_back(s);
  }
  DrawInInk(shapes, v, 6, 12, bgra, width, height);
}

namespace {

struct Branching {
  float spread, soft, amount;
  int32_t variation;
};

// Writes the branch and its sub-branches at out[next...]; a branch too short
// to see ends its part of the tree.
void Branch(Shape* out, int64_t& next, ShapeRandom& rnd, const Branching& b, float x, float y,
            float heading, float length, int32_t level) {
  if (length < 0.5f) return;
  const float nx = x + std::cos(heading) * length, ny = y + std::sin(heading) * length;
  out[next++] = Segment(x, y, nx, ny, std::max(0.5f, length / 16.0f), b.soft, b.amount);
  if (level <= 0) return;
  for (const float side : {-1.0f, 1.0f}) {
    const float turn = b.spread * rnd.Between(0.6f, 1.0f);
    Branch(out, next, rnd, b, nx, ny, heading + side * turn, Vary(rnd, length * 0.6f, b.variation),
           level - 1);
  }
}

}  // namespace

// 3 seed, 4 count, 5 trunk length (1/10 px), 6 levels of branching (0..10),
// 8 softness, 9-11 ink, 15 style, 16 random intensity, 17 branch length
// variation %, 19 branch angle (degrees). Trees grow upwards from their base,
// each from its own seeded stream, so they are grown side by side.
void RunTrees(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const int64_t perTree = (int64_t(2) << v[6]) - 1;
  const int64_t trees = std::min<int64_t>(v[4], Limit(width, height) / perTree);
  Shape unused;
  unused.amount = 0.0f;  // the slots of branches that were never grown
  std::vector<Shape> shapes(size_t(trees * perTree), unused);
  core::ParallelRows(int32_t(trees), 256, [&](int32_t t0, int32_t t1) {
    for (int32_t t = t0; t < t1; ++t) {
      ShapeRandom rnd(int32_t(Hash(uint32_t(v[3]), 58, uint32_t(t), 0)), 58);
      const float x = rnd.Between(0, float(width)), y = rnd.Between(0, float(height));
      const Branching b{float(v[19]) * kPi / 180.0f, SoftFromSlot(v[8]), Amount(rnd, v[16] != 0),
                        v[17]};
      int64_t next = 0;
      Branch(&shapes[size_t(t * perTree)], next, rnd, b, x, y,
             -kPi * 0.5f + rnd.Between(-0.15f, 0.15f), float(v[5]) * 0.1f, v[6]);
    }
  });
  DrawInInk(shapes, v, 9, 15, bgra, width, height);
}

// 3 seed, 4 fibres per 10 000 pixels of the image, 5 length (1/10 px),
// 6 width (1/10 px), 7 softness, 8-10 ink, 11 direction spread (percent of a
// half turn around one seeded direction), 12 curl (0..100), 16 style. Each
// fibre is a faint curve of four segments.
void RunFibers(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  ShapeRandom rnd(v[3], 59);
  const int64_t count = int64_t(width) * height * v[4] / 10000;
  const float base = rnd.Between(0, kPi), spread = float(v[11]) * 0.01f * kPi;
  const float curl = float(v[12]) * 0.01f, step = float(v[5]) * 0.1f / 4.0f;
  const float soft = SoftFromSlot(v[7]), halfWidth = float(v[6]) * 0.05f;
  std::vector<Shape> shapes;
  const int64_t limit = Limit(width, height);
  for (int64_t i = 0; i < count && int64_t(shapes.size()) < limit; ++i) {
    float x = rnd.Between(0, float(width)), y = rnd.Between(0, float(height));
    float heading = base + spread * rnd.Between(-0.5f, 0.5f);
    const float bend = curl * rnd.Between(-0.6f, 0.6f), amount = rnd.Between(0.2f, 0.8f);
    for (int32_t k = 0; k < 4; ++k) {
      const float nx = x + std::cos(heading) * step, ny = y + std::sin(heading) * step;
      shapes.push_back(Segment(x, y, nx, ny, halfWidth, soft, amount));
      x = nx, y = ny, heading += bend;
    }
  }
  DrawInInk(shapes, v, 8, 16, bgra, width, height);
}

}  // namespace crv::platform::effects
