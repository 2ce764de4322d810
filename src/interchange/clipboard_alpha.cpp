/*
 * One scan records which kinds of alpha occur, and the encoder and decoder rewrite alpha in place
 * from that alone.
 */
#include "interchange/clipboard.h"

namespace crv::interchange {

namespace {

struct AlphaSpread {
  bool zero = false, full = false, between = false;
};

AlphaSpread Spread(const uint8_t* rgba, int64_t pixels) {
  AlphaSpread s;
  for (int64_t i = 0; i < pixels; ++i) {
    const uint8_t a = rgba[i * 4 + 3];
    s.zero |= a == 0;
    s.full |= a == 255;
    s.between |= a != 0 && a != 255;
  }
  return s;
}

void SetAlpha(uint8_t* rgba, int64_t pixels, uint8_t a) {
  for (int64_t i = 0; i < pixels; ++i) rgba[i * 4 + 3] = a;
}

}  // namespace

void EncodeClipboardAlpha(uint8_t* rgba, int64_t pixels) {
  if (rgba == nullptr || pixels <= 0) return;
  const AlphaSpread s = Spread(rgba, pixels);
  if (s.between || (s.zero && s.full)) return;
  // Since pixels > 0 and mixed images have returned, exactly one of zero and full is set here.
  if (s.full)
    SetAlpha(rgba, pixels, 0);
  else
    rgba[3] = 1;  // all transparent: keep it from reading back as opaque
}

void DecodeClipboardAlpha(uint8_t* rgba, int64_t pixels) {
  if (rgba == nullptr || pixels <= 0) return;
  const AlphaSpread s = Spread(rgba, pixels);
  // Encoded opaque images return to 255 here; an encoded transparent one has its first alpha at 1,
  // so it stays untouched.
  if (s.zero && !s.full && !s.between) SetAlpha(rgba, pixels, 255);
}

}  // namespace crv::interchange
