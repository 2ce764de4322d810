// The dab mix modes against a deliberately naive transcription of their
// formulas (64-bit arithmetic, one switch, no shared helpers), swept over
// coverage x alpha x colour, plus pinned cases worked out by hand.
#include "brush/mix_modes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"

namespace {

using crv::brush::MixContext;
using crv::brush::Px;

// Expected outcome of one kernel call. The kernel may rewrite the destination colour as well as
// fill the output, so both are kept. d has no alpha slot because the sweep does not compare it.
struct Ref {
  int64_t o[4];
  int64_t d[3];  // d as the remix sees it
};

// Plain truncated mean of the three colours, ignoring alpha. The luminance cuts below use this
// one, while modes 387 and 388 use the weighted Ld and Lc.
int64_t Lum(const int64_t c[4]) { return (c[0] + c[1] + c[2]) / 3; }

// Naive transcription. Returns false for "keep" inside `m`.
Ref Naive(const MixContext& k, int64_t a, const int64_t cIn[4], const int64_t dIn[4]) {
  int64_t c[4] = {cIn[0], cIn[1], cIn[2], cIn[3]};
  int64_t d[4] = {dIn[0], dIn[1], dIn[2], dIn[3]};
  Ref r{};
  const int mode = k.mixType;
  const bool listed = crv::brush::FindMixModeValue(mode) != nullptr;
  // Modes up to 33 and unlisted numbers share this branch. Within it, 32 and unlisted numbers
  // above 33 count as normal, and the rest reach the 65535-division formula at the end.
  if (mode <= 33 || !listed) {
    const bool normal = mode == 32 || (mode > 33 && !listed);
    // Must come first: it outranks blending and the eraser, and it guarantees d[3] >= 1 below, so
    // the divisions by r.o[3] cannot hit zero.
    if (d[3] == 0) {
      r.o[0] = c[0], r.o[1] = c[1], r.o[2] = c[2], r.o[3] = (a * c[3]) >> 16;
      r.d[0] = r.d[1] = r.d[2] = 0;
      return r;
    }
    for (int i = 0; i < 3; ++i) r.d[i] = d[i];
    // Tested before the eraser, so blending wins when both are set. The weights a and 65536 - a
    // add up to 65536. Paint with zero alpha leaves the colour alone but still fades the alpha.
    if (k.blending && normal) {
      int64_t kk = 65536 - a;
      r.o[3] = (((kk * d[3]) >> 8) + ((a * c[3]) >> 8)) >> 8;
      for (int i = 0; i < 3; ++i)
        r.o[i] = c[3] == 0 ? d[i] : (((kk * d[i]) >> 8) + ((a * c[i]) >> 8)) >> 8;
      return r;
    }
    // Only coverage drives the eraser here; the paint's alpha is not read. An opaque pixel at a =
    // 32768 drops to 32767 * 65535 >> 16 = 32766.
    if (k.eraseOn) {
      r.o[3] = ((65535 - a) * d[3]) >> 16;
      for (int i = 0; i < 3; ++i) r.o[i] = d[i];
      return r;
    }
    if (normal) {
      int64_t e = (a * c[3]) >> 16;
      r.o[3] = (((65535 - d[3]) * e) >> 16) + d[3];
      for (int i = 0; i < 3; ++i) {
        int64_t pd = (d[i] * d[3]) >> 16, pc = (e * c[i]) >> 16;
        // Dividing and multiplying by 65536 do not cancel: together they clear the low 16 bits,
        // and the exact comparison depends on that loss.
        int64_t q = ((65535 - e) * pd) / 65536 * 65536;
        r.o[i] = (q + pc * 65536) / r.o[3];
      }
      return r;
    }
    // Dividing by 65535 instead of shifting keeps full values exact: a = c[3] = 65535 gives e =
    // 65535, where the normal path gets 65534.
    int64_t e = (a * c[3]) / 65535;
    r.o[3] = ((65535 - d[3]) * e) / 65535 + d[3];
    for (int i = 0; i < 3; ++i) {
      int64_t pc = (e * c[i]) >> 16, pd = (d[i] * d[3]) >> 16;
      // With both sides opaque the first two terms vanish and pd * pc / 65535 remains, a multiply.
      // Each quotient truncates on its own, so merging them would change low bits.
      r.o[i] = (((65535 - e) * pd) / 65535 + ((65535 - d[3]) * pc) / 65535 + (pd * pc) / 65535) *
               65535 / r.o[3];
    }
    return r;
  }
  // Above 33. 1: tint.
  int64_t kt = ((65535 - d[3]) * a) >> 16;
  // A transparent destination takes the paint colour outright, a partly transparent one moves
  // towards it, and an opaque one is untouched. Every later step reads this tinted d, not dIn.
  if (d[3] == 0) {
    for (int i = 0; i < 3; ++i) d[i] = c[i];
  } else if (d[3] < 65535) {
    // The cap keeps 65535 - k3 from going negative. With d[3] = 32767 and a = 65535, kt is 32767,
    // so 3 * kt = 98301 is cut to 65535 and the paint takes over almost completely.
    int64_t k3 = std::min<int64_t>(3 * kt, 65535);
    for (int i = 0; i < 3; ++i) d[i] = ((((65535 - k3) * d[i]) >> 8) + ((k3 * c[i]) >> 8)) >> 8;
  }
  // 2: erase.
  if (k.eraseOn) c[3] = 0;
  // Starting alpha is the paint's, or 0 when erasing. Mode 340 and kept pixels replace it before
  // coverage is applied.
  r.o[3] = c[3];
  // 3: mode value.
  const int64_t lum = Lum(c);
  auto bank = [&](int b, int i) { return int64_t(k.bank[b][i]); };
  // keep returns the tinted destination in place of any mode value; direct uses m as it stands and
  // skips the amount mix.
  bool keep = false, direct = false;
  int64_t m[3];
  // The weights 3, 4 and 1 sum to 8, hence the shift by 3.
  const int64_t Ld = (3 * d[0] + 4 * d[1] + d[2]) >> 3, Lc = (3 * c[0] + 4 * c[1] + c[2]) >> 3;
  for (int i = 0; i < 3; ++i) {
    int64_t cc = c[i], dd = d[i];
    switch (mode) {
      case 34:
        // The shift by 16 makes this slightly high: two zeros give 65535 - 65534 = 1.
        m[i] = 65535 - (((65535 - dd) * (65535 - cc)) >> 16);
        break;
      case 35:
        m[i] = std::min(dd, cc);
        break;
      case 36:
        m[i] = std::max(dd, cc);
        break;
      case 37:
        m[i] = std::llabs(dd - cc);
        break;
      case 38:
        m[i] = 65535 - std::llabs(65535 - dd - cc);
        break;
      case 39:
        // Shifting by 15 doubles the product. Two full channels give 65535 - 131068 + 65535 = 2,
        // not 0.
        m[i] = dd - ((dd * cc) >> 15) + cc;
        break;
      case 40:
        m[i] = dd < 32767 ? (dd * cc) >> 15 : 65535 - (((65535 - dd) * (65535 - cc)) >> 15);
        break;
      case 41:
        // Same two halves as mode 40, but the paint channel picks the half instead of the
        // destination.
        m[i] = cc < 32767 ? (dd * cc) >> 15 : 65535 - (((65535 - dd) * (65535 - cc)) >> 15);
        break;
      case 42: {
        // Single precision on purpose: the result is compared exactly, so changing the float type
        // or the order of operations can shift the truncated value.
        float s = float(cc) * (1.0f / 65535.0f), b = float(dd) * (1.0f / 65535.0f), x;
        if (s < 0.5f)
          x = b * (2 * s + b * (1 - 2 * s));
        else
          x = (2 * s - 1) * std::sqrt(b) + 2 * b * (1 - s);
        m[i] = int64_t(std::trunc(x * 65535.0f));
        break;
      }
      case 43:
        // The first test guards the division, and the minimum caps small divisors. dd = 10921 with
        // cc = 43690 gives 10921 * 65536 / 21845 = 32763.
        m[i] = cc >= 65535 ? 65535 : std::min<int64_t>(65535, dd * 65536 / (65535 - cc));
        break;
      case 44:
        m[i] = cc == 0 ? 0 : std::max<int64_t>(0, 65535 - ((65535 - dd) * 65536) / cc);
        break;
      case 45:
        // Modes 45 and 46 swap the roles of paint and destination, so each guards its own divisor.
        // A full divisor channel gives 65535 even when the squared one is 0.
        m[i] = cc >= 65535 ? 65535 : std::min<int64_t>(65535, dd * dd / (65535 - cc));
        break;
      case 46:
        m[i] = dd >= 65535 ? 65535 : std::min<int64_t>(65535, cc * cc / (65535 - dd));
        break;
      case 47:
        m[i] = std::min<int64_t>(65535, dd + cc);
        break;
      case 48:
        m[i] = std::max<int64_t>(0, dd + cc - 65535);
        break;
      case 249:
        // lum belongs to the whole pixel, so all three channels take the same bank. The cuts are
        // strict: exactly 32767 already selects bank 1.
        m[i] = lum < 32767 ? bank(0, i) : bank(1, i);
        break;
      case 250:
        m[i] = lum < 21845 ? bank(0, i) : lum < 43690 ? bank(1, i) : bank(2, i);
        break;
      case 251:
        m[i] = lum < 16383   ? bank(0, i)
               : lum < 32767 ? bank(1, i)
               : lum < 49151 ? bank(2, i)
                             : bank(3, i);
        break;
      case 252:
        // A ramp from bank 0 through bank 1 to bank 2. lum = 16384 gives t = 128, an even mix;
        // 32767 gives t = 0, pure bank 1; 65535 gives t = 256, pure bank 2.
        if (lum < 32767) {
          int64_t t = (2 * lum) >> 8;
          m[i] = (bank(0, i) * (256 - t) + bank(1, i) * t) >> 8;
        } else {
          int64_t t = (2 * lum - 65534) >> 8;
          m[i] = (bank(1, i) * (256 - t) + bank(2, i) * t) >> 8;
        }
        break;
      case 253:
        m[i] = lum < 32767 ? bank(0, i) : dd;
        break;
      case 254:
        // At exactly 32767 both this mode and 253 yield the destination. Unlike keep, dd still
        // goes through the amount mix.
        m[i] = lum <= 32767 ? dd : bank(0, i);
        break;
      case 255:
        m[i] = lum < 20479 ? bank(0, i) : lum <= 49151 ? cc : bank(1, i);
        break;
      case 256:
        // Modes 256 to 258 let paint through only in a luminance range, and 258 combines both
        // limits: 20479 to 49151 inclusive.
        keep = lum < 20479, m[i] = cc;
        break;
      case 257:
        keep = lum > 49151, m[i] = cc;
        break;
      case 258:
        keep = lum < 20479 || lum > 49151, m[i] = cc;
        break;
      case 259:
        keep = lum > 12287, m[i] = bank(0, i);
        break;
      case 260:
        keep = !(lum >= 57343), m[i] = bank(0, i);
        break;
      case 261:
        // Works per channel, so one pixel can land on different levels. The cuts sit about midway
        // between the four outputs: 10921 gives 0 and 10922 gives 21845.
        m[i] = cc < 10922 ? 0 : cc < 32767 ? 21845 : cc < 54613 ? 43690 : 65535;
        break;
      case 262:
        m[i] = cc < 21845 ? 0 : cc < 43690 ? 32767 : 65535;
        break;
      case 295: {
        // Clamping keeps the shift count valid, and negative biases become 0, which leaves the
        // paint unchanged. Amount 200 gives n = 9, so 65535 becomes 65024. The amount is already
        // used up in n, hence direct.
        int n = std::max(0, std::min(16, k.mixBias16));
        m[i] = (cc >> n) << n;
        direct = true;
        break;
      }
      case 340:
        m[i] = 32767, direct = true;
        break;
      case 387:
        // Compares whole pixels, so channels from the two colours are not mixed. A tie goes to the
        // paint in both 387 and 388.
        m[i] = Ld < Lc ? dd : cc;
        break;
      case 388:
        m[i] = Ld <= Lc ? cc : dd;
        break;
      case 425:
        // Runs from black through the dab colour towards white. At lum = 32767 the upper half
        // would compute -2 >> 8 = -1, so the maximum with 0 is needed.
        if (lum < 32767) {
          int64_t t = (2 * lum) >> 8;
          m[i] = (int64_t(k.dabColor[i]) * t) >> 8;
        } else {
          int64_t t = std::max<int64_t>(0, (2 * lum - 65536) >> 8);
          m[i] = (int64_t(k.dabColor[i]) * (256 - t) + t * 65535) >> 8;
        }
        break;
      default:
        // AllModes picks up listed modes by itself, so a newly listed one fails here until it gets
        // a case.
        ADD_FAILURE() << "mode " << mode;
        m[i] = 0;
    }
  }
  // Paint luminance becomes the alpha, overriding paint alpha and eraser. The destination turns
  // the same grey so that partial coverage cannot bring its old colour back.
  if (mode == 340) {
    d[0] = d[1] = d[2] = 32767;
    r.o[3] = lum;
  }
  for (int i = 0; i < 3; ++i) {
    if (keep)
      r.o[i] = d[i];
    else if (direct)
      r.o[i] = m[i];
    else
      r.o[i] = (((k.mixRest * c[i]) >> 4) + ((m[i] * k.mixAmount) >> 4)) >> 4;
  }
  // Applies even while erasing: a kept pixel holds on to its own alpha.
  if (keep) r.o[3] = d[3];
  // 4: coverage.
  if (a < 65535) {
    // Colours gain 1 after the truncating shifts, but alpha does not, and full coverage skips the
    // step. With a = 256 and both colours 65535 the sum reaches 65536, so the cap matters.
    int64_t kk = 65536 - a;
    for (int i = 0; i < 3; ++i)
      r.o[i] = std::min<int64_t>(65535, ((((r.o[i] * a) >> 8) + ((kk * d[i]) >> 8)) >> 8) + 1);
    r.o[3] = (((r.o[3] * a) >> 8) + ((kk * d[3]) >> 8)) >> 8;
  }
  for (int i = 0; i < 3; ++i) r.d[i] = d[i];
  return r;
}

std::vector<int> AllModes() {
  // 49 stands for unlisted numbers. Listed modes are looked up, so new ones up to 1000 join the
  // sweep without an edit here.
  std::vector<int> modes = {0, 5, 31, 32, 33, 49, 100};
  for (int m = 34; m <= 1000; ++m)
    if (crv::brush::FindMixModeValue(m) != nullptr) modes.push_back(m);
  return modes;
}

MixContext Context(int mode, int amount, bool erase, bool blending) {
  MixContext k;
  k.mixType = mode;
  k.mixAmount = amount;
  // Amount and rest must total 256, because the two shifts by 4 in the amount mix divide by 256.
  k.mixRest = 256 - amount;
  // Amount 127 maps to 0 and 254 to 16; lower amounts go negative.
  k.mixBias16 = int32_t(std::trunc((amount - 127) * 0.007874015748031496 * 16));
  // Four different colours, so selecting the wrong bank shows up in at least one channel.
  const uint32_t banks[4][3] = {{0, 0, 65280}, {65280, 0, 0}, {0, 32768, 0}, {65280, 65280, 65280}};
  for (int b = 0; b < 4; ++b)
    for (int i = 0; i < 3; ++i) k.bank[b][i] = banks[b][i];
  k.dabColor[0] = 51200, k.dabColor[1] = 12800, k.dabColor[2] = 256;
  k.eraseOn = erase;
  k.blending = blending;
  k.blendStrength = 192;
  k.blendKeep = 64;
  return k;
}

TEST(MixModes, EveryModeMatchesNaiveTranscriptionOverSweep) {
  // Coverage 0 is left out, so the sweep says nothing about it.
  const uint32_t coverage[] = {1, 255, 256, 32767, 32768, 65534, 65535};
  const uint32_t alphas[] = {0, 1, 8191, 32767, 65280, 65534, 65535};
  // Values sit on or next to the cuts: 10921 is just under 10922, and the fifth colour averages
  // exactly 32767.
  const uint32_t colours[][3] = {{0, 0, 0},
                                 {65535, 65535, 65535},
                                 {65280, 0, 32768},
                                 {10921, 20479, 49151},
                                 {32766, 32767, 32768},
                                 {12287, 57343, 54613},
                                 {1, 43690, 21845}};
  const int amounts[] = {0, 127, 200, 256};
  int64_t checked = 0;
  for (int mode : AllModes())
    for (int amount : amounts)
      for (int flags = 0; flags < 4; ++flags) {
        // Bit 0 is the eraser and bit 1 blending, so all four combinations run.
        const MixContext k = Context(mode, amount, flags & 1, flags & 2);
        const auto kernel = crv::brush::SelectMixKernel(mode);
        for (uint32_t a : coverage)
          for (uint32_t cA : alphas)
            for (uint32_t dA : alphas)
              for (const auto& cc : colours)
                for (const auto& dc : colours) {
                  const Px c{{cc[0], cc[1], cc[2], cA}};
                  // Rebuilt for each call because the kernel can change d in place.
                  Px d{{dc[0], dc[1], dc[2], dA}}, o{};
                  kernel(k, a, c, d, o);
                  const int64_t ci[4] = {cc[0], cc[1], cc[2], cA},
                                di[4] = {dc[0], dc[1], dc[2], dA};
                  const Ref r = Naive(k, a, ci, di);
                  for (int i = 0; i < 4; ++i)
                    ASSERT_EQ(int64_t(o.v[i]), r.o[i])
                        << "mode " << mode << " amount " << amount << " flags " << flags << " a "
                        << a << " cA " << cA << " dA " << dA << " channel " << i;
                  for (int i = 0; i < 3; ++i) ASSERT_EQ(int64_t(d.v[i]), r.d[i]) << "mode " << mode;
                  ++checked;
                }
      }
  // Each mode adds 4 * 4 * 7^5 = 268912 checks, so the seven fixed modes alone pass this. It
  // catches a sweep that has shrunk to almost nothing.
  EXPECT_GT(checked, 1000000);
}

// Pinned cases, worked by hand.
TEST(MixModes, NormalPinnedCases) {
  const MixContext k = Context(32, 0, false, false);
  struct Case {
    uint32_t a;
    Px c, d, expected;
  } cases[] = {
      // a = cA = dA = 65535: e = 65535^2 >> 16 = 65534; pc = 65534 * 65280 >> 16 = 65278,
      // o = 65278 * 65536 / 65535 = 65278; 32768 -> pc 32767 -> 32767.
      {65535, {{65280, 32768, 0, 65535}}, {{9000, 9000, 9000, 65535}}, {{65278, 32767, 0, 65535}}},
      // Coverage 32768 onto opaque white-ish 65280: e = 32767, pd = 65280 * 65535 >> 16 = 65279,
      // q = floor(32768 * 65279 / 65536) * 65536 = 32639 * 65536; red pc = 32767 * 65280 >> 16
      // = 32639 -> (32639 + 32639) = 65278; green (32639 + 0) = 32639.
      {32768,
       {{65280, 0, 0, 65535}},
       {{65280, 65280, 65280, 65535}},
       {{65278, 32639, 32639, 65535}}},
      // Onto a transparent pixel: the paint colour exactly and alpha a cA >> 16 = 32767.
      {32768, {{100, 200, 300, 65535}}, {{5, 5, 5, 0}}, {{100, 200, 300, 32767}}},
  };
  for (const Case& t : cases) {
    Px d = t.d, o{};
    // Expected values are literals, so an error shared by the kernel and Naive would still show.
    crv::brush::SelectMixKernel(32)(k, t.a, t.c, d, o);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o.v[i], t.expected.v[i]) << i;
  }
}

TEST(MixModes, AboveNormalPinnedCases) {
  struct Case {
    int mode, amount;
    uint32_t a;
    Px c, d, expected;
  } cases[] = {
      // Add with amount 0: the amount step gives ((256 c) >> 4) >> 4 = c, then coverage 32768:
      // ((c * 32768 >> 8) + (32768 * d >> 8)) >> 8) + 1 = (c + d) / 2 + 1 -> (30000+10000)/2+1.
      {47,
       0,
       32768,
       {{30000, 0, 65280, 65535}},
       {{10000, 0, 0, 65535}},
       {{20001, 1, 32641, 65535}}},
      // Posterize with amount 254: n = trunc(127 * 0.00787 * 16) = 16, every channel 0.
      {295, 254, 65535, {{65535, 32768, 1, 65535}}, {{7, 7, 7, 65535}}, {{0, 0, 0, 65535}}},
      // Overlay switches at d = 32767: d = 32766 multiplies: 32766 * 32768 >> 15 = 32766;
      // amount 256: ((0) + (m * 256 >> 4)) >> 4 = m.
      {40,
       256,
       65535,
       {{32768, 32768, 32768, 65535}},
       {{32766, 32767, 0, 65535}},
       // d = 32767 screens: 65535 - (32768 * 32767 >> 15) = 32768; d = 0: 0.
       {{32766, 32768, 0, 65535}}},
  };
  for (const Case& t : cases) {
    // Built per case because mixBias16 depends on the amount.
    MixContext k = Context(t.mode, t.amount, false, false);
    Px d = t.d, o{};
    crv::brush::SelectMixKernel(t.mode)(k, t.a, t.c, d, o);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o.v[i], t.expected.v[i]) << "mode " << t.mode << " " << i;
  }
}

TEST(MixModes, RemixKeepsStrengthShareOfPaint) {
  MixContext k;
  k.blendStrength = 256;
  k.blendKeep = 0;
  // Strength 256, keep 0: the paint colour plus one, capped at 65535; alpha cA.
  Px r = crv::brush::RemixBlend(k, {{65535, 100, 0, 40000}}, {{3, 3, 3, 65535}});
  EXPECT_EQ(r.v[0], 65535u);
  EXPECT_EQ(r.v[1], 101u);
  EXPECT_EQ(r.v[2], 1u);
  EXPECT_EQ(r.v[3], 40000u);
  k.blendStrength = 64;
  k.blendKeep = 192;
  // Transparent paint: d's colour, alpha 60000 * 192 >> 8 = 45000.
  r = crv::brush::RemixBlend(k, {{9, 9, 9, 0}}, {{1, 2, 3, 60000}});
  // With transparent paint the colour comes back exactly, without the extra 1 seen above.
  EXPECT_EQ(r.v[0], 1u);
  EXPECT_EQ(r.v[3], 45000u);
  // Transparent destination: the paint, alpha 60000 * 64 >> 8 = 15000.
  r = crv::brush::RemixBlend(k, {{4, 5, 6, 60000}}, {{1, 2, 3, 0}});
  EXPECT_EQ(r.v[2], 6u);
  EXPECT_EQ(r.v[3], 15000u);
}

TEST(MixModes, NamesAndUnknownNumbers) {
  EXPECT_STREQ(crv::brush::MixModeName(32), "Normal");
  EXPECT_STREQ(crv::brush::MixModeName(42), "Soft Light");
  EXPECT_EQ(crv::brush::MixModeName(49), nullptr);
  // Normal has a name but no mode value, so a null result here does not mean the number is
  // unknown.
  EXPECT_EQ(crv::brush::FindMixModeValue(32), nullptr);
  // An unlisted number above 33 paints as normal.
  EXPECT_EQ(crv::brush::SelectMixKernel(49), crv::brush::SelectMixKernel(32));
  // Kernels are compared by identity: negative numbers share the one for 33, not the normal one.
  EXPECT_EQ(crv::brush::SelectMixKernel(-4), crv::brush::SelectMixKernel(33));
}

}  // namespace

namespace {

TEST(MixModes, ContextFromToolAndMixSettings) {
  CRV_SetMixMode(295, 254);  // bias16 = trunc(127 / 127 * 16) = 16
  CRV_SetColorBanks(255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 1, 1);
  CRV_SetColor(0, 128, 255);
  CRV_SetBlendStrength(64);
  // The context is a snapshot of the engine settings, so it has to be made again after the later
  // setter call for the change to show.
  MixContext k = crv::brush::MakeMixContext(crv::Engine().brush.tool, crv::Engine().compositing);
  EXPECT_EQ(k.mixType, 295);
  EXPECT_EQ(k.mixAmount, 254);
  EXPECT_EQ(k.mixRest, 2);
  EXPECT_EQ(k.mixBias16, 16);
  // 8-bit inputs are scaled by 256: 255 becomes 65280 and 128 becomes 32768.
  EXPECT_EQ(k.bank[1][1], 65280u);
  EXPECT_EQ(k.dabColor[1], 32768u);
  EXPECT_TRUE(k.blending);
  EXPECT_EQ(k.blendKeep, 192);
  CRV_TempDisableBlend();
  k = crv::brush::MakeMixContext(crv::Engine().brush.tool, crv::Engine().compositing);
  EXPECT_FALSE(k.blending);
  // Engine state outlives the test, so the suspension and strength are reset for whatever runs
  // next. The mix mode, banks and colour stay as set.
  crv::Engine().brush.tool.blendSuspended = 0;
  CRV_SetBlendStrength(0);
}

}  // namespace
