// Animated GIF recording: the file's blocks walked by the test's own reader,
// and every frame decoded by ImageMagick and compared with its input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "corvane.h"
#include "support/gif_walker.h"
#include "support/magick_files.h"

namespace {

using crv::test::GifWalk;
using crv::test::ReadAll;
using crv::test::Shell;
using crv::test::TempDir;

constexpr int PW = 33, PH = 17;

// Closes an animation left open by an early return, before the TempDir declared ahead of it is
// destroyed.
struct Page {
  Page() {
    CRV_CreateImage(nullptr, PW, PH, 16, 0);
    CRV_SetLastError("");
  }
  ~Page() {
    CRV_CloseGIF();
    CRV_DeleteImage();
  }
};

// Few colours, all at 5-bit cell centres (8k + 4): the quantizer keeps them exactly.
std::vector<uint8_t> FewColours(int seed) {
  std::vector<uint8_t> px(size_t(PW) * PH * 3);
  for (int y = 0; y < PH; ++y)
    for (int x = 0; x < PW; ++x) {
      uint8_t* p = &px[(size_t(y) * PW + x) * 3];
      // Red takes 8 values (4, 36 and so on up to 228), green 4 and blue 2, so a frame has at most
      // 64 colours and fits a table of 256.
      p[0] = uint8_t(((x / 3 + seed) % 8) * 32 + 4);
      p[1] = uint8_t(((y / 2) % 4) * 64 + 4);
      p[2] = uint8_t((x + y + seed) % 2 ? 196 : 36);
    }
  return px;
}

// Every colour of a smooth gradient: far more than 256, so dithering works.
std::vector<uint8_t> ManyColours() {
  std::vector<uint8_t> px(size_t(PW) * PH * 3);
  for (int y = 0; y < PH; ++y)
    for (int x = 0; x < PW; ++x) {
      uint8_t* p = &px[(size_t(y) * PW + x) * 3];
      // x * 7 and y * 15 stay below 256 and together differ for each position, so all 33 * 17 =
      // 561 pixels have different colours.
      p[0] = uint8_t(x * 7), p[1] = uint8_t(y * 15), p[2] = uint8_t((x * y) % 256);
    }
  return px;
}

std::vector<uint8_t> MagickFrameRGB(const std::string& file, int k, const TempDir& dir) {
  const std::string raw = dir / "frame.rgb";
  // The index in brackets picks one frame, and the raw output has no header, so it can be compared
  // with the input byte for byte.
  Shell("convert '" + file + "[" + std::to_string(k) + "]' -depth 8 rgb:'" + raw + "'");
  return ReadAll(raw);
}

TEST(RecordingGif, FramesBlocksAndImageMagickDecode) {
  TempDir dir("crv_rec_gif");
  Page page;
  // An asymmetric palette block (B, G, R, reserved) shows the byte order.
  uint8_t palette[1024];
  for (int i = 0; i < 256; ++i)
    palette[i * 4] = uint8_t(i), palette[i * 4 + 1] = uint8_t(i / 2),
                palette[i * 4 + 2] = uint8_t(255 - i), palette[i * 4 + 3] = 77;
  const std::string file = dir / "a.gif";
  ASSERT_EQ(CRV_CreateGIF(file.c_str(), 95, palette), 9);
  const std::vector<std::vector<uint8_t>> input = {FewColours(0), FewColours(3), ManyColours()};
  for (const auto& px : input) CRV_WriteGIF_RGB24(px.data(), PW, PH);
  EXPECT_STREQ(CRV_GetLastError(), "");
  ASSERT_EQ(CRV_CloseGIF(), 1);

  const GifWalk g = crv::test::WalkGif(ReadAll(file));
  ASSERT_TRUE(g.ok) << g.reason;
  EXPECT_EQ(g.version, "GIF89a");
  EXPECT_EQ(g.width, PW);
  EXPECT_EQ(g.height, PH);
  ASSERT_EQ(g.globalRGB.size(), 768u);
  for (int i = 0; i < 256; ++i) {
    // The file stores red first, while the block passed in starts with blue: entry 10 goes in as
    // 10, 5, 245, 77 and must come back as 245, 5, 10, without the reserved byte.
    EXPECT_EQ(g.globalRGB[i * 3], 255 - i);
    EXPECT_EQ(g.globalRGB[i * 3 + 1], i / 2);
    EXPECT_EQ(g.globalRGB[i * 3 + 2], i);
  }
  EXPECT_TRUE(g.loops && g.loopBeforeFirstFrame);
  // A loop count of 0 means endless repetition.
  EXPECT_EQ(g.loopCount, 0);
  ASSERT_EQ(g.frames.size(), 3u);
  for (const auto& f : g.frames) {
    EXPECT_EQ(f.left, 0);
    EXPECT_EQ(f.top, 0);
    EXPECT_EQ(f.width, PW);
    EXPECT_EQ(f.height, PH);
    EXPECT_FALSE(f.interlaced);
    EXPECT_FALSE(f.localRGB.empty());
    EXPECT_TRUE(f.hasControl);
    EXPECT_EQ(f.delay, 9);
    EXPECT_EQ(f.disposal, 0);
    EXPECT_FALSE(f.transparent);
  }

  // %T prints the delay in hundredths of a second, so the 95 ms asked for appear as 9.
  std::istringstream info(Shell("identify -format '%T %w %h\\n' '" + file + "'"));
  int frames = 0, delay, w, h;
  while (info >> delay >> w >> h) {
    EXPECT_EQ(delay, 9);
    EXPECT_EQ(w, PW);
    EXPECT_EQ(h, PH);
    ++frames;
  }
  EXPECT_EQ(frames, 3);
  for (int k = 0; k < 3; ++k) {
    const auto rgb = MagickFrameRGB(file, k, dir);
    ASSERT_EQ(rgb.size(), input[k].size()) << "frame " << k;
    const auto& local = g.frames[k].localRGB;
    double sum = 0;
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
      bool inPalette = false;
      // Each decoded pixel must equal some entry of the frame's own table. This can catch a frame
      // drawn with the wrong table, which the mean error alone might let through.
      for (size_t e = 0; e + 2 < local.size() && !inPalette; e += 3)
        inPalette = std::memcmp(&local[e], &rgb[i * 3], 3) == 0;
      ASSERT_TRUE(inPalette) << "frame " << k << " pixel " << i << " is not in its local table";
      for (int c = 0; c < 3; ++c) sum += std::abs(rgb[i * 3 + c] - input[k][i * 3 + c]);
    }
    const double mean = sum / double(rgb.size());
    // Few colours come back exactly; the gradient within the dither's noise.
    EXPECT_LE(mean, k < 2 ? 0.0 : 6.0) << "frame " << k;
  }
}

TEST(RecordingGif, DelaysSizesAndFailures) {
  TempDir dir("crv_rec_gif");
  Page page;
  // Delays are stored in hundredths of a second, rounded down and limited to 0..65535, the range
  // of the 16-bit field: 900000 ms would be 90000. CRV_CreateGIF returns the stored value, so 5 ms
  // gives 0 although the animation is open. A failed create returns 0 as well, so the error text
  // has to tell them apart.
  struct Case {
    int delayMs, stored;
  } cases[] = {{95, 9}, {5, 0}, {-40, 0}, {655350, 65535}, {900000, 65535}};
  for (const auto& c : cases) {
    const std::string file = dir / "d.gif";
    ASSERT_EQ(CRV_CreateGIF(file.c_str(), c.delayMs, nullptr), c.stored) << c.delayMs;
    const auto px = FewColours(1);
    CRV_WriteGIF_RGB24(px.data(), PW, PH);
    ASSERT_EQ(CRV_CloseGIF(), 1);
    const GifWalk g = crv::test::WalkGif(ReadAll(file));
    ASSERT_TRUE(g.ok) << g.reason;
    ASSERT_EQ(g.frames.size(), 1u);
    EXPECT_EQ(g.frames[0].delay, c.stored);
    EXPECT_EQ(g.globalRGB, std::vector<uint8_t>(768, 0));  // null palette: zeros
  }
  // A frame of another size is refused with a text, and no frame is added.
  const std::string file = dir / "s.gif";
  ASSERT_EQ(CRV_CreateGIF(file.c_str(), 100, nullptr), 10);
  const std::vector<uint8_t> wide(size_t(PW + 1) * PH * 3, 50);
  CRV_WriteGIF_RGB24(wide.data(), PW + 1, PH);
  EXPECT_STRNE(CRV_GetLastError(), "");
  // A second animation finishes the first.
  ASSERT_EQ(CRV_CreateGIF((dir / "t.gif").c_str(), 100, nullptr), 10);
  // The second create has finished this file, so it can be read while the other is open. With its
  // only frame refused it holds no frames, yet it must still walk as a GIF.
  const GifWalk first = crv::test::WalkGif(ReadAll(file));
  EXPECT_TRUE(first.ok) << first.reason;
  EXPECT_TRUE(first.frames.empty());
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IRGRP) << "the usual permissions, not owner-only";
  EXPECT_EQ(CRV_CloseGIF(), 1);
  EXPECT_EQ(CRV_CloseGIF(), 0);
  CRV_SetLastError("");
  EXPECT_EQ(CRV_CreateGIF((dir / "none/x.gif").c_str(), 100, nullptr), 0);
  EXPECT_STRNE(CRV_GetLastError(), "");
  // A full disk: the animation cannot be completed, and says so.
  CRV_SetLastError("");
  // Creating on /dev/full still returns the delay, so a good result here does not mean that the
  // data can be stored; CRV_CloseGIF reports the failure with 0 instead of 1.
  ASSERT_EQ(CRV_CreateGIF("/dev/full", 100, nullptr), 10);
  const auto px = ManyColours();
  CRV_WriteGIF_RGB24(px.data(), PW, PH);
  EXPECT_EQ(CRV_CloseGIF(), 0);
  EXPECT_STRNE(CRV_GetLastError(), "");
}

}  // namespace
