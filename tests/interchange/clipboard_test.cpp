// The clipboard exports without a display: the in-process clipboard carries
// the engine's own pixels, so these are the engine-to-engine round trips.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/engine_state.h"
#include "support/clipboard_page.h"
#include "support/magick_files.h"

namespace {

using crv::Engine;
using crv::test::ClipboardPage;
using crv::test::Distinct;
using crv::test::Px;
using crv::test::Rgba;

using Clipboard = ClipboardPage;

TEST_F(Clipboard, OpaqueRectGoesOutWithAlphaZeroAndComesBackOpaque) {
  SetLayer(Distinct(W, H));
  CRV_ToClipboardRect(2, 3, 7, 5);
  const Rgba held = Held();
  ASSERT_EQ(held.w, 5);
  ASSERT_EQ(held.h, 2);
  EXPECT_EQ(held.Get(0, 0), (Px{Distinct(W, H).Get(2, 3)[0], Distinct(W, H).Get(2, 3)[1],
                                Distinct(W, H).Get(2, 3)[2], 0}));
  ASSERT_EQ(CRV_FromClipboard(), 1);
  const Rgba back = NewRGBA();
  const Rgba page = Distinct(W, H);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(back.Get(x, y), page.Get(x + 2, y + 3));
}

TEST_F(Clipboard, TransparentCopiesComeBackTransparent) {
  // The layer is transparent: both the rectangle and the whole-layer copy keep it so.
  CRV_ToClipboardRect(0, 0, 4, 4);
  EXPECT_EQ(Held().Get(0, 0)[3], 1);
  EXPECT_EQ(Held().Get(1, 0)[3], 0);
  ASSERT_EQ(CRV_FromClipboard(), 1);
  EXPECT_EQ(NewRGBA().Get(3, 3)[3], 0);

  CRV_ToClipboard(0);
  ASSERT_EQ(CRV_FromClipboard(), 1);
  const Rgba back = NewRGBA();
  ASSERT_EQ(back.w, W);
  EXPECT_EQ(back.Get(W - 1, H - 1)[3], 0);
}

TEST_F(Clipboard, ZeroAndFullAlphaOnlyIsLeftAloneBothWays) {
  Rgba page = Distinct(W, H);
  for (int32_t x = 0; x < W; ++x) page.At(x, 0)[3] = 0;
  SetLayer(page);
  CRV_ToClipboard(0);
  EXPECT_EQ(Held().px, Layer().px);
  ASSERT_EQ(CRV_FromClipboard(), 1);
  EXPECT_EQ(NewRGBA().px, Layer().px);
}

TEST_F(Clipboard, ReversedCornersCopyTheSameRectangleClippedToThePage) {
  SetLayer(Distinct(W, H));
  CRV_ToClipboardRect(7, 5, 2, 3);
  const Rgba reversed = Held();
  CRV_ToClipboardRect(2, 3, 7, 5);
  EXPECT_EQ(reversed.px, Held().px);
  // Corners off the page: only the page part is copied.
  CRV_ToClipboardRect(-5, -5, 3, 2);
  EXPECT_EQ(Held().w, 3);
  EXPECT_EQ(Held().h, 2);
  CRV_ToClipboardRect(W - 2, H - 1, W + 10, H + 10);
  EXPECT_EQ(Held().w, 2);
  EXPECT_EQ(Held().h, 1);
}

TEST_F(Clipboard, MaskFoldsIntoTheCopies) {
  SetLayer(Distinct(W, H));
  Engine().mask.maskEnabled = 1;
  Engine().mask.mask[0] = 0;  // (0, 0) protected
  CRV_ToClipboard(1);
  EXPECT_EQ(Held().Get(0, 0)[3], 0);
  EXPECT_EQ(Held().Get(1, 0)[3], 255);  // mixed 0 and 255: not encoded
  CRV_ToClipboard(0x100);               // only the low byte asks for the mask
  EXPECT_EQ(Held().Get(0, 0)[3], 0);    // opaque copy, encoded as alpha 0
  EXPECT_EQ(Held().Get(1, 0)[3], 0);
  CRV_ToClipboardRect(0, 0, 2, 1);
  EXPECT_EQ(Held().Get(0, 0)[3], 0);
  EXPECT_EQ(Held().Get(1, 0)[3], 255);
}

TEST_F(Clipboard, HostPixelsAreCopiedNotChanged) {
  const Rgba host = Distinct(6, 4);
  const Rgba before = host;
  CRV_RGBA32ToClipboardRect(host.px.data(), 0, 0, 6, 4, 0);
  EXPECT_EQ(host.px, before.px);
  EXPECT_EQ(Held().Get(5, 3)[3], 0);  // the copy was encoded
  // With the mask: the page rectangle at (1, 1) weighs the copy.
  Engine().mask.maskEnabled = 1;
  Engine().mask.mask[1 * W + 2] = 0;  // page (2, 1) = host (1, 0)
  CRV_RGBA32ToClipboardRect(host.px.data(), 1, 1, 6, 4, 1);
  EXPECT_EQ(Held().Get(1, 0)[3], 0);
  EXPECT_EQ(Held().Get(0, 0)[3], 255);
  EXPECT_EQ(host.px, before.px);
  // Null pixels and absurd sides put nothing.
  Clear();
  CRV_RGBA32ToClipboardRect(nullptr, 0, 0, 6, 4, 0);
  CRV_RGBA32ToClipboardRect(host.px.data(), 0, 0, 40000, 1, 0);
  EXPECT_TRUE(Held().px.empty());
}

TEST_F(Clipboard, EmptyClipboardPastesNothingAndKeepsNewRGBA) {
  Hold(Distinct(3, 3, 0));  // alpha 0 everywhere: decoded as opaque
  ASSERT_EQ(CRV_FromClipboard(), 1);
  Clear();
  EXPECT_EQ(CRV_FromClipboard(), 0);
  EXPECT_EQ(NewRGBA().w, 3);  // left as it was
  EXPECT_EQ(CRV_FromClipboardInto(0, 0, 0), 0);
  EXPECT_EQ(Layer().Get(0, 0)[3], 0);  // the earlier image was not pasted
  CRV_FromClipboardIntoEX2(0, 0, 3, 0, 0, 0, 256, 0, 0);
  EXPECT_EQ(Layer().Get(0, 0)[3], 0);
}

TEST_F(Clipboard, PasteIntoOverlaysAtThePointOrCentred) {
  const Rgba img = Distinct(4, 2, 0);  // opaque by the convention
  Hold(img);
  ASSERT_EQ(CRV_FromClipboardInto(3, 5, 0), 1);
  Rgba page = Layer();
  EXPECT_EQ(page.Get(3, 5), (Px{img.Get(0, 0)[0], img.Get(0, 0)[1], img.Get(0, 0)[2], 255}));
  EXPECT_EQ(page.Get(6, 6)[0], img.Get(3, 1)[0]);
  EXPECT_EQ(page.Get(7, 5)[3], 0);
  EXPECT_EQ(Engine().interchange.NewRGBA, nullptr);  // freed after the paste
  // Centred on (10, 10): the top-left lands at (8, 9).
  ASSERT_EQ(CRV_FromClipboardInto(10, 10, 1), 1);
  page = Layer();
  EXPECT_EQ(page.Get(8, 9)[0], img.Get(0, 0)[0]);
  EXPECT_EQ(page.Get(11, 10)[0], img.Get(3, 1)[0]);
}

TEST_F(Clipboard, FlipMirrorsTheClipboardImage) {
  const Rgba img = Distinct(3, 2);
  Hold(img);
  CRV_ClipboardFlip(1);
  EXPECT_EQ(Held().Get(0, 0), img.Get(2, 0));
  EXPECT_EQ(Held().Get(2, 1), img.Get(0, 1));
  CRV_ClipboardFlip(0);
  EXPECT_EQ(Held().Get(0, 0), img.Get(2, 1));
  // An opaque image stays opaque through the flip (not re-encoded).
  Hold(Distinct(3, 2, 0));
  CRV_ClipboardFlip(1);
  EXPECT_EQ(Held().Get(1, 1)[3], 255);
}

TEST_F(Clipboard, FilesToAndFromTheClipboard) {
  crv::test::TempDir dir("crv_clip");
  const std::string file = dir / "clip.png";
  EXPECT_EQ(CRV_FromClipboardToFile(file.c_str(), ".png", 96), 0);  // nothing held
  Rgba img = Distinct(5, 4);
  img.At(1, 1)[3] = 90;
  Hold(img);
  ASSERT_EQ(CRV_FromClipboardToFile(file.c_str(), ".png", 96), 1);
  Clear();
  ASSERT_EQ(CRV_ToClipboardFromFile(file.c_str()), 1);
  EXPECT_EQ(Held().px, img.px);  // partial alpha: not encoded
  EXPECT_EQ(Engine().interchange.NewRGBA, nullptr);
  EXPECT_EQ(CRV_ToClipboardFromFile((dir / "missing.png").c_str()), 0);
}

TEST_F(Clipboard, ShapeFileTurnsDarkPaintIntoWhiteShape) {
  crv::test::TempDir dir("crv_clip");
  const std::string file = dir / "shape.png";
  // Opaque white 8 x 4 with a black 2 x 2 block at (2, 1); the convention's
  // opaque form (alpha 0) as another engine would have put it.
  Rgba img(8, 4, {255, 255, 255, 0});
  for (int32_t y = 1; y < 3; ++y)
    for (int32_t x = 2; x < 4; ++x) img.Set(x, y, {0, 0, 0, 0});
  Hold(img);
  CRV_FromClipboardToShapeFile(file.c_str(), 8, 0);
  Rgba shape(8, 8);
  ASSERT_EQ(CRV_ReadFromFileRGBA32(shape.px.data(), 8, 8, file.c_str()), 1);
  // Centred vertically: rows 2..5 hold the picture.
  EXPECT_EQ(shape.Get(2, 3), (Px{255, 255, 255, 255}));  // black became opaque shape
  EXPECT_EQ(shape.Get(0, 3), (Px{0, 0, 0, 255}));        // white became empty
  EXPECT_EQ(shape.Get(2, 0), (Px{0, 0, 0, 255}));        // outside the picture
  EXPECT_EQ(CRV_GetDPIFromFile(file.c_str()), 300);
}

// The picture's longer side becomes the square's side, centred on
// transparency, as the image brush or as a 300 dpi PNG.
TEST_F(Clipboard, ImageBrushSquaresCentreThePicture) {
  // 8 x 4, opaque red on the left half, half-transparent blue on the right.
  Rgba img(8, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) img.Set(x, y, x < 4 ? Px{255, 0, 0, 255} : Px{0, 0, 255, 128});
  Hold(img);
  CRV_FromClipboardToImageBrush(8);
  const auto& brush = crv::Engine().brush.imageBrush;
  ASSERT_EQ(brush.imageBrushWidth, 8);
  ASSERT_EQ(brush.imageBrushHeight, 8);
  auto at = [&](int32_t x, int32_t y) {
    const uint16_t* p = brush.ImageBrush + (size_t(y) * 8 + x) * 4;
    return std::array<int, 4>{p[0] >> 8, p[1] >> 8, p[2] >> 8, p[3] >> 8};
  };
  EXPECT_EQ(at(0, 0), (std::array<int, 4>{0, 0, 0, 0}));      // above the picture
  EXPECT_EQ(at(1, 2), (std::array<int, 4>{255, 0, 0, 255}));  // rows 2..5 hold it
  EXPECT_EQ(at(6, 5), (std::array<int, 4>{0, 0, 255, 128}));
  EXPECT_EQ(at(6, 6), (std::array<int, 4>{0, 0, 0, 0}));

  crv::test::TempDir dir("crv_clip");
  const std::string file = dir / "brush.png";
  CRV_FromClipboardToImageBrushFile(file.c_str(), 8);
  Rgba square(8, 8);
  ASSERT_EQ(CRV_ReadFromFileRGBA32(square.px.data(), 8, 8, file.c_str()), 1);
  EXPECT_EQ(square.Get(1, 2), (Px{255, 0, 0, 255}));
  EXPECT_EQ(square.Get(1, 1)[3], 0);
  EXPECT_EQ(CRV_GetDPIFromFile(file.c_str()), 300);

  // Larger than the page's largest brush: the image brush is left as it was.
  CRV_FromClipboardToImageBrush(9);
  EXPECT_EQ(brush.imageBrushWidth, 8);
}

}  // namespace
