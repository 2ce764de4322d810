#include "platform/magick/magick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/magick/wand.h"

namespace {

namespace magick = crv::platform::magick;
using magick::Stage;

TEST(MagickAdapterTest, StartsOnceAndCapsThreads) {
  ASSERT_TRUE(magick::Start());
  EXPECT_TRUE(magick::Start());
  EXPECT_TRUE(magick::IsStarted());
  magick::SetThreadLimit(2);
  EXPECT_EQ(MagickGetResourceLimit(ThreadResource), 2u);
  EXPECT_EQ(magick::ThreadLimit(), 2);
  magick::SetThreadLimit(0);  // back to all cores
  EXPECT_EQ(MagickGetResourceLimit(ThreadResource), MagickSizeType(magick::ThreadLimit()));
}

TEST(MagickAdapterTest, BlurKeepsFlatImageAndSpreadsAColumn) {
  // A flat image is a fixed point of any normalised kernel.
  const int w = 24, h = 16;
  std::vector<uint16_t> flat(w * h * 4);
  for (size_t i = 0; i < flat.size(); i += 4) {
    flat[i] = 40000, flat[i + 1] = 1000, flat[i + 2] = 65535, flat[i + 3] = 65535;
  }
  const std::vector<uint16_t> before = flat;
  ASSERT_TRUE(magick::GaussianBlurRGBA64(flat.data(), w, h, 5.0, 5.0).ok());
  for (size_t i = 0; i < flat.size(); ++i) ASSERT_NEAR(flat[i], before[i], 1) << i;

  // One white column on opaque black: the blur lowers the peak, lifts its
  // neighbours symmetrically and leaves every row alike.
  std::vector<uint16_t> column(w * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint16_t* p = &column[(y * w + x) * 4];
      const uint16_t v = x == 12 ? 65535 : 0;
      p[0] = p[1] = p[2] = v;
      p[3] = 65535;
    }
  ASSERT_TRUE(magick::GaussianBlurRGBA64(column.data(), w, h, 5.0, 5.0).ok());
  auto red = [&](int x, int y) { return int(column[(y * w + x) * 4]); };
  EXPECT_LT(red(12, 8), 65535);
  EXPECT_GT(red(11, 8), 0);
  EXPECT_GT(red(12, 8), red(10, 8));
  EXPECT_NEAR(red(11, 8), red(13, 8), 1);
  EXPECT_NEAR(red(9, 8), red(15, 8), 1);
  for (int y = 0; y < h; ++y) ASSERT_NEAR(red(11, y), red(11, 8), 1) << y;
}

TEST(MagickAdapterTest, ResizesEightBitByName) {
  const int w = 4, h = 4, nw = 8, nh = 6;
  std::vector<uint8_t> src(w * h * 4);
  for (size_t i = 0; i < src.size(); i += 4)
    src[i] = 200, src[i + 1] = 10, src[i + 2] = 90, src[i + 3] = 255;
  for (const char* name : {"Mitchell", "lanczos", "Box"}) {
    std::vector<uint8_t> dst(nw * nh * 4, 7);
    ASSERT_TRUE(magick::ResizeRGBA32(src.data(), w, h, dst.data(), nw, nh, name).ok()) << name;
    for (size_t i = 0; i < dst.size(); i += 4) {
      ASSERT_NEAR(dst[i], 200, 1) << name;
      ASSERT_NEAR(dst[i + 1], 10, 1) << name;
      ASSERT_NEAR(dst[i + 3], 255, 1) << name;
    }
  }
  std::vector<uint8_t> dst(nw * nh * 4, 7);
  ASSERT_TRUE(magick::AdaptiveResizeRGBA32(src.data(), w, h, dst.data(), nw, nh).ok());
  EXPECT_NEAR(dst[0], 200, 1);
}

TEST(MagickAdapterTest, FailuresBecomeStatusValues) {
  std::vector<uint8_t> pixels(16 * 4, 0);
  // Refused before the library is asked.
  EXPECT_EQ(magick::ResizeRGBA32(pixels.data(), 4, 4, pixels.data(), 2, 2, "NoSuch").failedAt,
            Stage::kInput);
  EXPECT_EQ(magick::ResizeRGBA32(nullptr, 4, 4, pixels.data(), 2, 2, "Box").failedAt,
            Stage::kInput);
  EXPECT_EQ(magick::GaussianBlurRGBA64(nullptr, 4, 4, 5, 5).failedAt, Stage::kInput);
  EXPECT_EQ(
      magick::GaussianBlurRGBA64(reinterpret_cast<uint16_t*>(pixels.data()), 0, 4, 5, 5).failedAt,
      Stage::kInput);

  // A false result with no exception recorded: the failure stands, message empty.
  magick::Wand wand;
  ASSERT_TRUE(wand);
  const magick::Status quiet = wand.Check(MagickFalse, Stage::kOperation);
  EXPECT_EQ(quiet.failedAt, Stage::kOperation);
  EXPECT_TRUE(quiet.message.empty());

  // A failing operation carries the library's text.
  magick::RGBAImage image{pixels.data(), 4, 4, magick::Depth::k8};
  const magick::Status loud = magick::RunOnWand(image, image, [](MagickWand* w) {
    return MagickReadImage(w, "/nonexistent/corvane-missing.png");
  });
  EXPECT_EQ(loud.failedAt, Stage::kOperation);
  EXPECT_FALSE(loud.message.empty());

  // An exception from inside the operation never leaves the adapter.
  const magick::Status thrown = magick::RunOnWand(
      image, image, [](MagickWand*) -> MagickBooleanType { throw std::runtime_error("x"); });
  EXPECT_EQ(thrown.failedAt, Stage::kOperation);

  // The result has another size than the caller's buffer: export refuses.
  magick::RGBAImage small{pixels.data(), 2, 2, magick::Depth::k8};
  EXPECT_EQ(magick::RunOnWand(image, small, [](MagickWand*) { return MagickTrue; }).failedAt,
            Stage::kExport);
}

}  // namespace
