// Pixel formats, the 8 <-> 16 bit exchange rule and the coverage arithmetic
// shared by every subsystem. Nobody re-derives these shifts in place.
#pragma once

#include <cstdint>

namespace crv::core {

// An RGBA64 pixel: four straight-alpha 16-bit channels in the order R, G, B, A.
struct RGBA64 {
  uint16_t r, g, b, a;
};

constexpr int kChannels = 4;

// 8 -> 16 bits is a plain shift, so 255 becomes 65280 (not 65535).
constexpr uint16_t Expand8(uint8_t v) { return static_cast<uint16_t>(v << 8); }
// 16 -> 8 bits keeps the high byte.
constexpr uint8_t Reduce16(uint32_t v) { return static_cast<uint8_t>(v >> 8); }
// A channel imported from 8 bits counts as full from 65280 up.
constexpr uint32_t kFull8 = 65280;
constexpr uint16_t kFull8Alpha = 65280;
constexpr bool IsOpaque8(uint32_t alpha16) { return alpha16 >= kFull8; }

// ---- Load coverage: a 16-bit weight c (0..65535) per target pixel ----------

constexpr uint32_t kFullCoverage = 65535;

// Texture term from the 8-bit texture value t: 0 stops, 128 and up pass,
// between c = ((2t + 1) * 65535) >> 8 (t = 64 gives 33023).
constexpr uint32_t TextureCoverage(uint8_t t) {
  if (t == 0) return 0;
  if (t >= 128) return kFullCoverage;
  return ((2u * t + 1u) * 65535u) >> 8;
}

// Mask term on the mask's high byte m: 0 stops, 255 keeps c, between
// c = (c * (m + 1)) >> 8.
constexpr uint32_t MaskCoverage(uint32_t c, uint8_t m) {
  if (m == 0) return 0;
  if (m == 255) return c;
  return (c * (m + 1u)) >> 8;
}

// Coverage of a load that respects the selection: texture term, then mask
// term, starting from full. Pass a null pointer for an absent input.
inline uint32_t LoadCoverage(const uint8_t* texel, const uint16_t* maskValue) {
  uint32_t c = kFullCoverage;
  if (texel != nullptr) c = TextureCoverage(*texel);
  if (maskValue != nullptr) c = MaskCoverage(c, Reduce16(*maskValue));
  return c;
}

// Coverage blend of a 16-bit channel towards an 8-bit source s with weight c:
// new = (s * c + ((old * (65535 - c)) >> 8)) >> 8; full coverage is s << 8.
constexpr uint16_t CoverageBlend(uint32_t old16, uint8_t s, uint32_t c) {
  if (c >= kFullCoverage) return Expand8(s);
  return static_cast<uint16_t>((s * c + ((old16 * (kFullCoverage - c)) >> 8)) >> 8);
}

// ---- The alpha-channel load has its own, finer coverage --------------------

// Texture term: (2t * 65535) >> 8 while 2t < 255, else full.
constexpr uint32_t AlphaLoadTextureCoverage(uint8_t t) {
  return 2u * t < 255u ? (2u * t * 65535u) >> 8 : kFullCoverage;
}

// Mask term on the full 16-bit mask value: (m16 * c) >> 16 below 65535.
constexpr uint32_t AlphaLoadMaskCoverage(uint32_t c, uint16_t m16) {
  return m16 < 65535u ? (m16 * c) >> 16 : c;
}

// Alpha towards the 8-bit value v with weight c:
// (((65535 - c) * alpha) >> 8 + ((v << 8) * c) >> 8) >> 8; full coverage is v << 8.
constexpr uint16_t AlphaLoadBlend(uint32_t alpha16, uint8_t v, uint32_t c) {
  if (c >= kFullCoverage) return Expand8(v);
  return static_cast<uint16_t>(((((kFullCoverage - c) * alpha16) >> 8) + ((Expand8(v) * c) >> 8)) >>
                               8);
}

}  // namespace crv::core
