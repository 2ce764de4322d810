// The row maps of the distortions whose positions come from a sine and
// cosine per pixel or per row, shared by the effects and their tests (which
// check them against the formulas). Each fills the source positions of the
// width pixels of row y, before any edge treatment.
#pragma once

#include <cstdint>
#include <vector>

namespace crv::platform::effects {

// Straight waves: pixel (x, y) samples (x, y) - amp sin(k t) (s, -c), with
// t = dx c + dy s the distance along direction (c, s) of the pixel centre
// from the image centre. Positions within 1/1024 pixel of that formula
// before their rounding to single precision.
class StraightWavesMap {
 public:
  StraightWavesMap(double amp, double k, double c, double s, int32_t width, int32_t height);
  void operator()(int32_t y, float* mx, float* my) const;

 private:
  double amp_, k_, c_, s_, cx_, cy_;
  int32_t width_;
  std::vector<double> sines_, cosines_;  // of x k c for each column x
};

// Twirl: inside the ellipse of radii rx, ry about the image centre, a point
// at normalised radius r < 1 turns by angle (1 - r), or angle (1 - r)^2;
// outside it maps to itself. Positions within 1/1024 pixel of that formula
// before their rounding to single precision.
class TwirlMap {
 public:
  TwirlMap(double angle, double rx, double ry, bool squared, int32_t width, int32_t height);
  void operator()(int32_t y, float* mx, float* my) const;

 private:
  double angle_, cx_, cy_, rx_, ry_;
  bool squared_;
  int32_t width_;
  std::vector<double> nus_;   // normalised column offsets, one spare column
  std::vector<float> still_;  // the column positions outside the ellipse
};

}  // namespace crv::platform::effects
