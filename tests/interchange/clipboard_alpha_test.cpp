/*
 * Checks the in-place alpha conversion done when pixels enter or leave the clipboard, on tiny
 * images built from alpha values alone. Each result is compared as whole RGBA pixels, so a changed
 * colour byte fails too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "interchange/clipboard.h"

namespace {

using crv::interchange::DecodeClipboardAlpha;
using crv::interchange::EncodeClipboardAlpha;

// Three pixels given by their alpha; colours are 7 and must never change.
std::vector<uint8_t> Alphas(std::vector<uint8_t> a) {
  std::vector<uint8_t> px;
  for (uint8_t v : a) px.insert(px.end(), {7, 7, 7, v});
  return px;
}

TEST(ClipboardAlpha, EncodeAndDecodeFollowTheConvention) {
  struct Case {
    const char* what;
    std::vector<uint8_t> in, encoded, decoded;  // decoded = Decode(in)
  } cases[] = {
      {"opaque goes out as 0", {255, 255, 255}, {0, 0, 0}, {255, 255, 255}},
      {"transparent keeps a mark", {0, 0, 0}, {1, 0, 0}, {255, 255, 255}},
      {"0 and 255 only stay", {0, 255, 0}, {0, 255, 0}, {0, 255, 0}},
      {"partial alpha stays", {128, 255, 255}, {128, 255, 255}, {128, 255, 255}},
      {"a single 1 stays", {1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto px = Alphas(c.in);
    EncodeClipboardAlpha(px.data(), 3);
    EXPECT_EQ(px, Alphas(c.encoded));
    // Encoding overwrote px, so decoding gets a fresh copy of the input rather than the encoded
    // result.
    px = Alphas(c.in);
    DecodeClipboardAlpha(px.data(), 3);
    EXPECT_EQ(px, Alphas(c.decoded));
  }
}

TEST(ClipboardAlpha, RoundTripsKeepEveryKindOfImage) {
  for (const std::vector<uint8_t>& a : {std::vector<uint8_t>{255, 255}, {0, 255}, {30, 200}}) {
    auto px = Alphas(a);
    EncodeClipboardAlpha(px.data(), 2);
    DecodeClipboardAlpha(px.data(), 2);
    EXPECT_EQ(px, Alphas(a));
  }
  // All transparent comes back transparent but for the first pixel's mark.
  auto px = Alphas({0, 0});
  // {0, 0} encodes to {1, 0}; without that 1, decoding would see only zeros and return {255, 255},
  // turning a transparent image opaque.
  EncodeClipboardAlpha(px.data(), 2);
  DecodeClipboardAlpha(px.data(), 2);
  EXPECT_EQ(px, Alphas({1, 0}));
}

}  // namespace
