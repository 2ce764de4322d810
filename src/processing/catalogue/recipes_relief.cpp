// Relief names: the colour emboss and the bevel on the 24-bit buffers, and the
// emboss, bump and edge effects of the effect library.
#include <algorithm>

#include "platform/effects/relief.h"
#include "platform/imaging/channels.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {
namespace {

constexpr int32_t kDodge = 14;

// Grey and inverted into the destination, the embossed layer written, then
// the inverted grey dodged over it.
void DodgedEmboss(const FilterCall& c, int32_t depth, int32_t azimuth, int32_t elevation) {
  Refresh();
  RunNative("Grayscale", Values({.option = c.option}));
  RunNative("Invert", Values({.inPlace = 1}));
  Effect(23, {{3, depth}, {4, azimuth}, {5, elevation}, {7, 0}});
  Merge(Dst32(), kDodge, 255);
}

}  // namespace

// Both 24-bit buffers are allocated (the source refilled from the layer)
// before the grey plane is taken from the source.
void Emboss(const FilterCall& c) {
  TempBuffer grey(PagePixels());
  if (!grey) return;
  const double azimuth = float(3.6 * c.p1() / 360 * 6.28);
  const double elevation = float(3.6 * c.p2() / 360 * 3.14);
  Rgb24([&](const uint8_t* s, uint8_t* d) {
    platform::imaging::GreyPlane(s, PagePixels(), 3, grey.get());
    return platform::effects::EmbossRGB(grey.get(), PageW(), PageH(), azimuth, elevation,
                                        Trunc(c.p3() * 0.5), s, d);
  });
}

void Emboss2(const FilterCall& c) {
  Effect(23, {{3, Trunc(c.p1() * 2.559 + 1)},
              {4, Trunc(c.p2() * 3.6)},
              {5, Trunc(c.p3() * 1.8)},
              {7, Trunc(c.p4())}});
}

void Emboss3(const FilterCall& c) {
  DodgedEmboss(c, Trunc(c.p1() * 2.559 + 1), Trunc(c.p2() * 3.6), 45);
}

void ColorPencil2(const FilterCall& c) { DodgedEmboss(c, Trunc(c.p1() * 2.55 + 1), 180, 90); }

void Bump(const FilterCall& c) {
  Effect(27, {{3, Trunc(c.p1() * 2.559 + 1)},
              {4, Trunc(c.p2() * 0.5 + 1)},
              {5, Trunc(c.p3() * 0.5 - 25)}});
}

void Edge(const FilterCall& c) {
  Effect(19, {{3, Trunc(c.p1() * 2.559)}, {4, Trunc(c.p2())}, {5, Trunc(c.p3())}});
}

// The bevel in place on the 24-bit source, allocated (and refilled from the
// layer) first.
void Bevel(const FilterCall& c) {
  const int32_t width =
      c.f[0] != 0 ? Trunc(c.p1() * 0.01 * (std::min(PageW(), PageH()) / 2.0)) : Trunc(c.p1());
  Rgb24(
      [&](const uint8_t*, uint8_t* s) {
        return platform::effects::ShadeBevelEdge(s, PageW(), PageH(), width, Trunc(c.p2() * 2.559),
                                                 Trunc(c.p3() * 2.559), Trunc(c.p4() * 2.559),
                                                 Trunc(c.p5() * 2.559), Trunc(c.p6() * 5));
      },
      true);
}

}  // namespace crv::processing::catalogue
