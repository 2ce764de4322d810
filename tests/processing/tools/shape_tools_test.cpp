/*
 * Checks the shape tools in two stages: first the arithmetic that turns two points into a span and
 * a span into an ellipse, then the pixels the public CRV_IPL calls leave on an 8 by 6 page. The
 * layer tests draw on layer 2 and read it back as rows of '#' and '.', while the mask test fills
 * the selection mask and looks for the expected value. Tests that draw more than once recreate the
 * layer or refill the mask in between, because both live in the shared engine state and would
 * carry earlier marks along.
 */
#include "processing/tools/shape_tools.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/alloc.h"
#include "processing/tools/tool_fixture.h"

namespace {

using crv::Engine;
using crv::test::Px16;
namespace tools = crv::processing::tools;

// A drag keeps x1 and drops the x2 column, whichever way it runs, while both rows count. From x1 =
// 20 to x2 = 10 the span is 11..20, from 10 to 20 it is 10..19. Equal x values give left = right +
// 1, which stands for an empty span.
TEST(ShapeSpans, DragExcludesX2AndCornersIncludeBoth) {
  struct Row {
    int32_t x1, y1, x2, y2;
    // Bounds are 64-bit and inclusive, so stepping one column in from an extreme 32-bit coordinate
    // cannot overflow.
    int64_t left, top, right, bottom;
  } drag[] = {
      {10, 10, 20, 20, 10, 10, 19, 20},
      {20, 10, 10, 20, 11, 10, 20, 20},
      {10, 20, 20, 10, 10, 10, 19, 20},
      {5, 5, 5, 5, 6, 5, 5, 5},  // empty across
      {INT32_MAX, 0, INT32_MIN, 0, int64_t(INT32_MIN) + 1, 0, INT32_MAX, 0},
  };
  for (const Row& r : drag) {
    const auto s = tools::DragSpan(r.x1, r.y1, r.x2, r.y2);
    EXPECT_EQ((std::array{s.left, s.top, s.right, s.bottom}),
              (std::array{r.left, r.top, r.right, r.bottom}))
        << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2;
  }
  // Corners may come in either order and both are kept: (5, 4) and (2, 1) give columns 2..5 and
  // rows 1..4.
  const auto c = tools::CornerSpan(5, 4, 2, 1);
  EXPECT_EQ((std::array{c.left, c.top, c.right, c.bottom}), (std::array<int64_t, 4>{2, 1, 5, 4}));
  // Radii of at least 2 from integer halves, centre left + rx, top + ry.
  const auto e = tools::EllipseIn({6, 2, 5, 2});
  // The span 6..5 would give a radius of 0, so the minimum of 2 applies and the centre moves to 6
  // + 2 = 8, outside the span itself.
  EXPECT_EQ((std::array{e.cx, e.cy, e.rx, e.ry}), (std::array<int64_t, 4>{8, 4, 2, 2}));
  // Width 8 - 1 = 7 halves to 3, and the centre is 1 + 3 = 4; the odd remainder leaves column 8
  // outside the ellipse.
  const auto f = tools::EllipseIn({1, 0, 8, 5});
  EXPECT_EQ((std::array{f.cx, f.cy, f.rx, f.ry}), (std::array<int64_t, 4>{4, 2, 3, 2}));
}

class ShapeToolsTest : public crv::test::ToolPageTest {
 protected:
  // A pixel counts as drawn when its alpha is not zero, which works because the tests start from a
  // transparent layer.
  static std::string Drawn(int32_t i) {
    return Where(i, [](const Px16& p) { return p[3] != 0; });
  }
};

// Layer shapes use the drag span. The ellipse from (1, 0) to (6, 5) has span 1..5 by 0..5, so both
// radii are 2 and the centre is (3, 2): column 6 and row 5 stay empty.
TEST_F(ShapeToolsTest, RectanglesAndEllipsesLandOnTheirSpans) {
  struct Row {
    bool ellipse;
    int32_t x1, y1, x2, y2;
    const char* drawn;
  } rows[] = {
      {false, 1, 1, 4, 3, "........|.###....|.###....|.###....|........|........|"},
      {false, 4, 1, 1, 3, "........|..###...|..###...|..###...|........|........|"},
      {false, 3, 0, 3, 5, "........|........|........|........|........|........|"},
      {true, 1, 0, 6, 5, "...#....|..###...|.#####..|..###...|...#....|........|"},
      // A one-pixel request: span 3..2, radii 2, centre (5, 3).
      {true, 2, 1, 2, 1, "........|.....#..|....###.|...#####|....###.|.....#..|"},
      // Far off the page: clipped, not wrapped.
      {false, INT32_MIN, 2, INT32_MAX, 2, "........|........|########|........|........|........|"},
  };
  for (const Row& r : rows) {
    // A new layer for each row removes the previous shape; it is selected again before drawing.
    CRV_CreateLayer(2, W, H);
    CRV_SetLayer(2);
    MarkDirtyRectSmall();
    if (r.ellipse)
      CRV_IPLEllipse(255, 0, 0, r.x1, r.y1, r.x2, r.y2, 100);
    else
      CRV_IPLRectangle(255, 0, 0, r.x1, r.y1, r.x2, r.y2, 100);
    EXPECT_EQ(Drawn(2), r.drawn) << (r.ellipse ? "ellipse " : "rect ") << r.x1 << "," << r.y1;
    // The whole page is invalidated even when the shape is empty, as in the row where x1 equals
    // x2.
    EXPECT_TRUE(DirtyRectIsWholePage());
    // The tool's temporary buffer must be released by the time the call returns.
    EXPECT_EQ(Engine().processing.toolDestination32.pixels, nullptr);
  }
}

// Both shapes paint the colour asked for: red stays in the red channel.
TEST_F(ShapeToolsTest, ColourOrderAndOpacity) {
  // The ellipse is centred on (3, 2) and the rectangle covers columns 0 and 1 of row 5, so the two
  // pixels read below belong to one shape each.
  CRV_IPLEllipse(255, 10, 0, 0, 0, 7, 5, 100);
  CRV_IPLRectangle(255, 10, 0, 0, 5, 2, 5, 100);
  for (auto [x, y] : {std::pair{3, 2}, {0, 5}}) {
    const Px16 p = At(2, x, y);
    EXPECT_EQ(p[0] >> 8, 255) << x << "," << y;
    EXPECT_EQ(p[1] >> 8, 10);
    EXPECT_EQ(p[2] >> 8, 0);
    EXPECT_EQ(p[3] >> 8, 255);
  }
  // 50 % is opacity trunc(50 * 2.559) = 127 of 255: about half the alpha.
  CRV_CreateLayer(2, W, H);
  CRV_SetLayer(2);
  CRV_IPLRectangle(0, 0, 255, 0, 0, 8, 5, 50);
  // 127 in the high byte is 32512, and the bounds 30720 and 33280 leave room for the blend's
  // rounding.
  const uint16_t a = At(2, 4, 4)[3];
  EXPECT_GT(a, 120 << 8);
  EXPECT_LT(a, 130 << 8);
}

TEST_F(ShapeToolsTest, SelectionAlphaLockAndMissingBuffer) {
  // A mask value of 0 protects a pixel, so the first two columns must stay empty although the
  // rectangle covers the page.
  for (int32_t y = 0; y < H; ++y) Mask(0, y) = Mask(1, y) = 0;
  CRV_IPLRectangle(255, 0, 0, 0, 0, 8, 5, 100);
  EXPECT_EQ(Drawn(2), "..######|..######|..######|..######|..######|..######|");
  // The mask is fully selected again, otherwise the next checks would pass in columns 0 and 1 for
  // the wrong reason.
  std::fill_n(Engine().mask.mask, W * H, uint16_t(65535));

  CRV_CreateLayer(2, W, H);
  CRV_SetLayer(2);
  // With alpha locked a transparent pixel stays transparent, so on an empty layer the ellipse
  // leaves nothing visible.
  L(2).alphaLocked = 1;
  CRV_IPLEllipse(255, 0, 0, 0, 0, 7, 5, 100);
  L(2).alphaLocked = 0;
  EXPECT_EQ(Drawn(2), "........|........|........|........|........|........|");

  CRV_CreateLayer(2, W, H);
  CRV_SetLayer(2);
  // Fails just the requests of 8 * 6 * 4 = 192 bytes, the size of a page at four bytes per pixel.
  // The hook is set after the layer exists and removed straight after the call.
  crv::core::SetAllocFailHook([](size_t bytes) { return bytes == size_t(W * H * 4); });
  MarkDirtyRectSmall();
  CRV_IPLRectangle(255, 0, 0, 0, 0, 8, 5, 100);
  crv::core::SetAllocFailHook({});
  // Without its buffer the tool paints nothing but still invalidates the page.
  EXPECT_TRUE(DirtyRectIsWholePage());
  EXPECT_EQ(Where(2, [](const Px16& p) { return p[0] != 0; }),
            "........|........|........|........|........|........|");
}

TEST_F(ShapeToolsTest, MaskShapesCombineAtTheirLevel) {
  struct Row {
    bool ellipse;
    int32_t percent, blackOnly;
    const char* op;
    uint16_t start, want;
    const char* marked;
  } rows[] = {
      // level trunc(100 * 2.559) = 255: v = 65280, Replace gives 65280 - v = 0.
      {false, 100, 0, "Replace", 65535, 0,
       "........|.###....|.###....|........|........|........|"},
      // level 127: v = 32512; Add: 65535 - v; Subtract from 0: 0 + v.
      {false, 50, 0, "Add", 65535, 33023, "........|.###....|.###....|........|........|........|"},
      {false, 50, 0, "Subtract", 0, 32512,
       "........|.###....|.###....|........|........|........|"},
      {false, 50, 0, "add", 65535, 33023, "........|.###....|.###....|........|........|........|"},
      // Black only: the black pixels (outside the shape) take the level.
      {false, 100, 1, "Replace", 65535, 0,
       "########|#...####|#...####|########|########|########|"},
      {false, 100, 257, "Replace", 65535, 0,
       "........|.###....|.###....|........|........|........|"},
      {true, 100, 0, "Replace", 65535, 0, "...#....|..###...|.#####..|..###...|...#....|........|"},
  };
  for (const Row& r : rows) {
    std::fill_n(Engine().mask.mask, W * H, r.start);
    MarkDirtyRectSmall();
    if (r.ellipse)
      CRV_IPLMaskEllipse(1, 0, 5, 4, r.percent, r.blackOnly, r.op);
    else
      CRV_IPLMaskRectangle(3, 2, 1, 1, r.percent, r.blackOnly, r.op);
    EXPECT_EQ(MaskWhere(r.want), r.marked) << r.op << " " << r.percent << " " << r.blackOnly;
    // Pixels without a mark must still hold the start value, which rules out a third value
    // somewhere on the page. For six marks that leaves 48 - 6 = 42.
    EXPECT_EQ(std::count(Engine().mask.mask, Engine().mask.mask + W * H, r.start),
              W * H - int(std::count(r.marked, r.marked + std::strlen(r.marked), '#')));
    EXPECT_TRUE(DirtyRectIsWholePage());
  }
  // Level 0 marks nothing (v <= 254 is left alone).
  std::fill_n(Engine().mask.mask, W * H, uint16_t(65535));
  CRV_IPLMaskRectangle(0, 0, 7, 5, 0, 0, "Replace");
  EXPECT_EQ(MaskWhere(65535), "########|########|########|########|########|########|");
}

}  // namespace
