// Generators: plasma (5), Perlin noise (11) and block noise (21). Each makes a
// value f per pixel from a hash of its seed and the position and lays it onto
// the image with the effect's style and ink colour.
#include <algorithm>
#include <cmath>

#include "platform/effects/kernels.h"

namespace crv::platform::effects {
namespace {

float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Lattice value in 0..1 of octave `o` at (ix, iy).
float Lattice(uint32_t seed, uint32_t o, int32_t ix, int32_t iy) {
  return float(Hash(seed, o, uint32_t(ix), uint32_t(iy)) >> 8) * (1.0f / 16777216.0f);
}

void Ink(const EffectValues& v, int32_t first, uint8_t ink[3]) {
  for (int32_t k = 0; k < 3; ++k) ink[k] = static_cast<uint8_t>(v[first + k]);
}

}  // namespace

// Plasma: fractal value noise. Octave k has cells of side max(w, h) / 2^(k+1)
// and amplitude p^k with persistence p = 0.25 + 0.75 * roughness / 500, so a
// rough plasma keeps its fine detail; the sum is normalised to 0..255.
void RunPlasma(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const uint32_t seed = uint32_t(v[3]);
  const float persistence = 0.25f + 0.75f * float(v[4]) / 500.0f;
  uint8_t ink[3];
  Ink(v, 5, ink);
  const int32_t style = v[11];
  const bool invert = v[12] != 0;
  struct Octave {
    float cell, amplitude;
  };
  Octave octaves[16];
  int32_t count = 0;
  float total = 0.0f, amplitude = 1.0f;
  for (float cell = float(std::max(width, height)) * 0.5f; cell >= 1.0f && count < 16;
       cell *= 0.5f, amplitude *= persistence) {
    octaves[count++] = {cell, amplitude};
    total += amplitude;
  }
  if (count == 0) octaves[count++] = {1.0f, 1.0f}, total = 1.0f;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bgra + int64_t(y) * width * 4;
    for (int32_t x = 0; x < width; ++x) {
      float sum = 0.0f;
      for (int32_t o = 0; o < count; ++o) {
        const float fx = float(x) / octaves[o].cell, fy = float(y) / octaves[o].cell;
        const int32_t ix = int32_t(fx), iy = int32_t(fy);
        const float tx = Smooth(fx - float(ix)), ty = Smooth(fy - float(iy));
        const float a = Lattice(seed, uint32_t(o), ix, iy);
        const float b = Lattice(seed, uint32_t(o), ix + 1, iy);
        const float c = Lattice(seed, uint32_t(o), ix, iy + 1);
        const float d = Lattice(seed, uint32_t(o), ix + 1, iy + 1);
        const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
        sum += (top + (bottom - top) * ty) * octaves[o].amplitude;
      }
      int32_t f = std::clamp(int32_t(sum / total * 255.0f), 0, 255);
      if (invert) f = 255 - f;
      const uint8_t fv[3] = {uint8_t(f), uint8_t(f), uint8_t(f)};
      ApplyStyle(style, ink, fv, row + x * 4);
    }
  }
}

namespace {

// Gradient noise at (x, y) in cell units: gradients from one of eight
// directions at the lattice points, quintic fade; range about -0.71..0.71.
float Perlin(uint32_t seed, uint32_t octave, float x, float y) {
  static constexpr float kDirs[8][2] = {{1, 0},
                                        {-1, 0},
                                        {0, 1},
                                        {0, -1},
                                        {0.7071f, 0.7071f},
                                        {-0.7071f, 0.7071f},
                                        {0.7071f, -0.7071f},
                                        {-0.7071f, -0.7071f}};
  const float fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = int32_t(fx), iy = int32_t(fy);
  const float rx = x - fx, ry = y - fy;
  auto dot = [&](int32_t cx, int32_t cy, float dx, float dy) {
    const float* g = kDirs[Hash(seed, octave, uint32_t(ix + cx), uint32_t(iy + cy)) & 7];
    return g[0] * dx + g[1] * dy;
  };
  auto fade = [](float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); };
  const float u = fade(rx), w = fade(ry);
  const float n00 = dot(0, 0, rx, ry), n10 = dot(1, 0, rx - 1, ry);
  const float n01 = dot(0, 1, rx, ry - 1), n11 = dot(1, 1, rx - 1, ry - 1);
  const float top = n00 + (n10 - n00) * u, bottom = n01 + (n11 - n01) * u;
  return top + (bottom - top) * w;
}

}  // namespace

// Perlin noise with cells of slot 4 x slot 5 pixels; with turbulence, four
// octaves of |noise| with halving cells and amplitudes.
void RunPerlinNoise(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const uint32_t seed = uint32_t(v[3]);
  const float cellW = float(v[4]), cellH = float(v[5]);
  uint8_t ink[3];
  Ink(v, 6, ink);
  const int32_t style = v[12];
  const bool turbulence = v[13] != 0;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bgra + int64_t(y) * width * 4;
    for (int32_t x = 0; x < width; ++x) {
      const float px = (float(x) + 0.5f) / cellW, py = (float(y) + 0.5f) / cellH;
      float n;
      if (turbulence) {
        n = 0.0f;
        float scale = 1.0f, amplitude = 1.0f;
        for (uint32_t o = 0; o < 4; ++o, scale *= 2.0f, amplitude *= 0.5f)
          n += std::fabs(Perlin(seed, o, px * scale, py * scale)) * amplitude;
        n = n / 1.875f * 1.4142f;  // 0..1
      } else {
        n = Perlin(seed, 0, px, py) * 0.7071f + 0.5f;
      }
      const int32_t f = std::clamp(int32_t(n * 255.0f), 0, 255);
      const uint8_t fv[3] = {uint8_t(f), uint8_t(f), uint8_t(f)};
      ApplyStyle(style, ink, fv, row + x * 4);
    }
  }
}

// Block noise: blocks of slot 4 x slot 5 pixels, each drawn with the given
// percent chance, with one random value (or one per channel for colour noise).
void RunNoise(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const uint32_t seed = uint32_t(v[3]);
  const int32_t bw = v[4], bh = v[5], percent = v[6];
  uint8_t ink[3];
  Ink(v, 7, ink);
  const int32_t style = v[13];
  const bool colour = v[14] != 0;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bgra + int64_t(y) * width * 4;
    const uint32_t by = uint32_t(y / bh);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t bx = uint32_t(x / bw);
      const uint32_t h = Hash(seed, 0, bx, by);
      if (int32_t(h % 100) >= percent) continue;
      const uint32_t value = Hash(seed, 1, bx, by);
      const uint8_t g = uint8_t(value >> 24);
      uint8_t fv[3] = {g, g, g};
      if (colour) {
        fv[1] = uint8_t(value >> 16);
        fv[2] = uint8_t(value >> 8);
      }
      ApplyStyle(style, ink, fv, row + x * 4);
    }
  }
}

}  // namespace crv::platform::effects
