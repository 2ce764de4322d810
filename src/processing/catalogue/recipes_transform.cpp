// The coordinate-transform names: each builds its mapping from the sliders
// and runs it in the transform form (refresh, premultiply, remap with a
// transparent edge, un-premultiply, write). m is the page's longer side;
// Centred(p, q) is the centre moved by cx(p) = trunc(2 p w / 100 - w) and
// cy(q) likewise, no offset at p = q = 50.
#include <algorithm>

#include "platform/filters/transform/displacement_maps.h"
#include "platform/filters/transform/mappings.h"
#include "platform/imaging/channels.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"
#include "processing/catalogue/transform_form.h"

namespace crv::processing::catalogue {
namespace {

namespace fl = platform::filters;

int32_t CentreX(const FilterCall& c, double p) { return Trunc(2 * p * 0.01 * c.width - c.width); }
int32_t CentreY(const FilterCall& c, double p) { return Trunc(2 * p * 0.01 * c.height - c.height); }
fl::Centre Centred(const FilterCall& c, double px, double py) {
  return {c.width, c.height, double(CentreX(c, px)), double(CentreY(c, py))};
}
fl::Centre PageCentre(const FilterCall& c) { return {c.width, c.height, 0, 0}; }
double LongSide(const FilterCall& c, double p) {
  return Trunc(p * 0.01 * std::max(c.width, c.height));
}
double SpinDegrees(double p) { return Trunc(p * 0.01 * 360 - 180); }

}  // namespace

void Elliptical(const FilterCall& c) {
  TransformForm(c, fl::EllipticalMap(PageCentre(c), Trunc(c.p1() * 0.01 * c.width),
                                     Trunc(c.p2() * 0.01 * c.height), c.option));
}

void Lens(const FilterCall& c) {
  TransformForm(c, fl::LensMap(PageCentre(c), LongSide(c, c.p1())));
}

void MarbleOld(const FilterCall& c) {
  TransformForm(c, fl::MarbleMap(c.width, uint32_t(c.seed), c.p1() * 0.01 * 5 + 0.5,
                                 c.p2() * 0.01 * 80 + 3, c.p3() * 0.01 * 80 + 3));
}

void Marble(const FilterCall& c) {
  TransformForm(c, fl::PerlinDisplacementMap(c.width, uint32_t(c.seed), c.p1() * 0.01 * 500 + 10,
                                             c.p2() * 0.01 * 100 + 1, c.p3() * 0.01 * 100 + 1));
}

void Pinch(const FilterCall& c) {
  TransformForm(c, fl::PinchMap(Centred(c, c.p3(), c.p4()), LongSide(c, c.p1()), Trunc(c.p2())));
}

void Ripple(const FilterCall& c) {
  TransformForm(c, fl::RippleMap(Centred(c, c.p4(), c.p5()), LongSide(c, c.p1()), Trunc(c.p2()),
                                 Trunc(c.p3()), c.option));
}

void Spin(const FilterCall& c) {
  TransformForm(c,
                fl::SpinMap(Centred(c, c.p3(), c.p4()), LongSide(c, c.p1()), SpinDegrees(c.p2())));
}

void SpinWave(const FilterCall& c) {
  TransformForm(c, fl::SpinWaveMap(Centred(c, c.p4(), c.p5()), LongSide(c, c.p1()),
                                   SpinDegrees(c.p2()), Trunc(c.p3())));
}

void Wave(const FilterCall& c) {
  TransformForm(c, fl::WaveMap(c.width, c.height, c.p1() * 0.01 * 20, Trunc(c.p2()), c.option));
}

void Wow(const FilterCall& c) {
  TransformForm(c, fl::WowMap(PageCentre(c), LongSide(c, c.p1()), c.option));
}

void ZigZag(const FilterCall& c) {
  TransformForm(c, fl::ZigZagMap(c.width, c.height, c.p1() * 0.01 * 20, Trunc(c.p2()), c.option));
}

// A whole-pixel shift by (cx(p1), cy(p2)): option 0 wraps round, 1 repeats
// the edge pixels, any other value uncovers the colour with alpha 0. The
// premultiply steps still run, so alphas of 254 become 255.
void Offset(const FilterCall& c) {
  namespace im = platform::imaging;
  Refresh();
  uint8_t *src = Src32(), *dst = Dst32();
  if (src == nullptr || dst == nullptr) return;
  Premultiply(src);
  const im::ShiftEdge edge = c.option == 0   ? im::ShiftEdge::kWrap
                             : c.option == 1 ? im::ShiftEdge::kClamp
                                             : im::ShiftEdge::kFill;
  const uint8_t fill[4] = {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 0};
  if (!im::ShiftImage(src, c.width, c.height, 4, dst, CentreX(c, c.p1()), CentreY(c, c.p2()), edge,
                      fill))
    return;
  Unpremultiply(dst);
  WriteThroughSelection(dst);
}

// Each pixel takes a random whole-pixel neighbour up to trunc(p1 / 2) away,
// edges repeating; the source as it stands (no refresh, no premultiply).
void FrostedGlass(const FilterCall& c) {
  uint8_t *src = Src32(), *dst = Dst32();
  if (src == nullptr || dst == nullptr) return;
  if (!TransformProcess(src, dst, fl::RandomMap(c.width, uint32_t(c.seed), Trunc(c.p1() * 0.5)),
                        TransformEdge::kClamp, c.rgb))
    return;
  WriteThroughSelection(dst);
}

}  // namespace crv::processing::catalogue
