// AVI recording through the exports: the movie has the page size captured at
// creation, frames come from RGB24 pixels or BMP files, and every refusal or
// failure leaves a last-error text and a file that still walks as RIFF.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "support/magick_files.h"
#include "support/riff_walker.h"

namespace {

using crv::test::ReadAll;
using crv::test::RiffFile;
using crv::test::TempDir;

// Odd sizes bring the row padding into play: a 24-bit row is 63 bytes stored as 64, an 8-bit row
// 21 bytes stored as 24.
constexpr int PW = 21, PH = 13;

// Sets the engine up for one test and undoes it on the way out, also after the early return of a
// failed ASSERT. The tests declare it after TempDir, so the movie is closed before the directory
// object is destroyed. Codec 0 writes uncompressed frames.
struct Page {
  Page() {
    CRV_CreateImage(nullptr, PW, PH, 16, 0);
    CRV_SetAVICodec(0, 90);
    CRV_SetLastError("");
  }
  ~Page() {
    CRV_CloseAVI();
    CRV_SetAVICodec(1, 90);  // the default
    CRV_DeleteImage();
  }
};

std::vector<uint8_t> Pixels(int w, int h, int seed) {
  std::vector<uint8_t> px(size_t(w) * h * 3);
  // Values wrap at 256: byte 50 with seed 1 is 250 + 17 = 267, stored as 11. Neighbouring seeds
  // differ by 17 (modulo 256) in every byte, so mixed-up frames show.
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 5 + seed * 17);
  return px;
}

// The EXPECT records a failure but the file is returned anyway, so a caller that needs sound
// chunks has to assert ok itself.
RiffFile Walk(const std::string& file) {
  RiffFile f = crv::test::WalkRiff(ReadAll(file));
  EXPECT_TRUE(f.ok) << f.reason;
  return f;
}

// Finds only the uncompressed 00db chunks of the first RIFF segment; MJPEG frames are 00dc, and
// later OpenDML segments need a loop of their own. The pointers refer to chunks held by f, which
// has to outlive their use.
std::vector<const crv::test::RiffChunk*> Frames(const RiffFile& f) {
  return f.riffs.at(0).Find("movi")->All("00db");
}

const crv::test::RiffChunk* Strf(const RiffFile& f) {
  return f.riffs.at(0).Find("hdrl")->Find("strl")->Find("strf");
}

// A bottom-up 8-bit BMP with a palette of `colours` entries.
void WriteBmp8(const std::string& file, int w, int h, int colours, int seed) {
  // With 21 x 13 pixels and 16 colours the stride is 24, the pixels start at 54 + 64 = 118 and the
  // file has 118 + 24 * 13 = 430 bytes. Bytes not set below stay zero, which covers the row
  // padding and the compression field (0, uncompressed).
  const int stride = (w + 3) / 4 * 4;
  const int offset = 54 + colours * 4;
  std::vector<uint8_t> b(size_t(offset) + size_t(stride) * h, 0);
  auto le32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
  };
  b[0] = 'B', b[1] = 'M';
  le32(2, uint32_t(b.size()));
  le32(10, uint32_t(offset));
  le32(14, 40);
  le32(18, uint32_t(w));
  le32(22, uint32_t(h));
  b[26] = 1, b[28] = 8;
  le32(46, uint32_t(colours));
  // The seed changes only the blue byte, so files with different seeds have the same indices and
  // differ in their palettes alone.
  for (int i = 0; i < colours; ++i) {
    b[54 + i * 4] = uint8_t(i * 3 + seed), b[55 + i * 4] = uint8_t(i * 5),
               b[56 + i * 4] = uint8_t(255 - i);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b[size_t(offset) + size_t(y) * stride + x] = uint8_t((x + y) % colours);
  FILE* f = std::fopen(file.c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

TEST(RecordingAvi, FramesOfThePageSizeFromPixelsAndBitmaps) {
  TempDir dir("crv_rec_avi");
  Page page;
  const std::string movie = dir / "m.avi";
  ASSERT_EQ(CRV_CreateAVI(movie.c_str(), 0), 1);  // period 0 is stored as 1 ms
  const auto a = Pixels(PW, PH, 1), b = Pixels(PW, PH, 2), wide = Pixels(PW + 1, PH, 3);
  // Of the six writes in this test only this one and the bitmap of the page size are accepted; the
  // refused ones must neither add a frame nor end the movie.
  CRV_WriteAVI_RGB24(a.data(), PW, PH);
  CRV_WriteAVI_RGB24(wide.data(), PW + 1, PH);
  EXPECT_STRNE(CRV_GetLastError(), "");
  // The text is cleared between refusals, so that a message left by one cannot satisfy the check
  // on the next.
  CRV_SetLastError("");
  CRV_WriteAVI_RGB24(nullptr, PW, PH);
  EXPECT_STRNE(CRV_GetLastError(), "");
  // A 24-bit BMP written by the engine itself, then one of another size.
  const std::string bmp = dir / "b.bmp", small = dir / "s.bmp";
  ASSERT_EQ(CRV_WriteToFileRGB24(b.data(), PW, PH, bmp.c_str(), ".bmp", 96), 1);
  ASSERT_EQ(CRV_WriteToFileRGB24(b.data(), PW - 1, PH, small.c_str(), ".bmp", 96), 1);
  CRV_WriteAVI(bmp.c_str());
  CRV_SetLastError("");
  CRV_WriteAVI(small.c_str());
  EXPECT_STRNE(CRV_GetLastError(), "");
  CRV_SetLastError("");
  CRV_WriteAVI((dir / "missing.bmp").c_str());
  EXPECT_STRNE(CRV_GetLastError(), "");
  EXPECT_EQ(CRV_CloseAVI(), 1);
  EXPECT_EQ(CRV_CloseAVI(), 0);

  const RiffFile f = Walk(movie);
  ASSERT_TRUE(f.ok);
  const auto frames = Frames(f);
  ASSERT_EQ(frames.size(), 2u);
  // offset points at the chunk's 8-byte header, so + 8 is its data. In the stream header 20 is the
  // time scale, here the 1 ms period, and 32 the number of frames.
  const uint64_t strh = f.riffs[0].Find("hdrl")->Find("strl")->Find("strh")->offset + 8;
  EXPECT_EQ(f.U32(strh + 20), 1u);
  EXPECT_EQ(f.U32(strh + 32), 2u);
  // Bottom-up BGR rows of 21 * 3 = 63 bytes padded to 64.
  const std::vector<uint8_t>* expected[2] = {&a, &b};
  // Row y of the input lies (PH - 1 - y) rows into the frame, and + 2 - c swaps red and blue: red
  // of the top-left pixel is byte 12 * 64 + 2 = 770 of the data.
  for (int k = 0; k < 2; ++k)
    for (int y = 0; y < PH; ++y)
      for (int x = 0; x < PW; ++x)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(f.bytes[frames[k]->offset + 8 + (PH - 1 - y) * 64 + x * 3 + 2 - c],
                    (*expected[k])[(y * PW + x) * 3 + c])
              << "frame " << k << " at " << x << "," << y;
}

TEST(RecordingAvi, PaletteBitmapsStayIndexedAndFixTheDepth) {
  TempDir dir("crv_rec_avi");
  Page page;
  const std::string movie = dir / "p.avi", bmp = dir / "p.bmp", other = dir / "o.bmp";
  WriteBmp8(bmp, PW, PH, 16, 0);
  WriteBmp8(other, PW, PH, 16, 1);  // another palette
  ASSERT_EQ(CRV_CreateAVI(movie.c_str(), 100), 1);
  CRV_WriteAVI(bmp.c_str());
  EXPECT_STREQ(CRV_GetLastError(), "");
  CRV_WriteAVI(other.c_str());
  EXPECT_STRNE(CRV_GetLastError(), "");
  CRV_SetLastError("");
  const auto rgb = Pixels(PW, PH, 4);
  // The first bitmap made the movie 8-bit, so 24-bit pixels do not fit. The bitmap written next is
  // accepted again, which shows that a refusal leaves the movie usable.
  CRV_WriteAVI_RGB24(rgb.data(), PW, PH);  // another depth
  EXPECT_STRNE(CRV_GetLastError(), "");
  CRV_WriteAVI(bmp.c_str());
  ASSERT_EQ(CRV_CloseAVI(), 1);
  const RiffFile f = Walk(movie);
  ASSERT_TRUE(f.ok);
  ASSERT_EQ(Frames(f).size(), 2u);
  const auto* strf = Strf(f);
  // In the bitmap header inside strf, 14 is the bit depth and 32 the number of palette entries.
  EXPECT_EQ(f.U16(strf->offset + 8 + 14), 8u);
  EXPECT_EQ(f.U32(strf->offset + 8 + 32), 16u);
  // The palette follows the 8-byte chunk header and the 40-byte bitmap header, hence 48; in the
  // BMP it lies at 54.
  EXPECT_EQ(0, std::memcmp(&f.bytes[strf->offset + 48], &ReadAll(bmp)[54], 16 * 4));
  const auto bmpBytes = ReadAll(bmp);
  const auto* frame = Frames(f)[0];
  EXPECT_EQ(0, std::memcmp(&f.bytes[frame->offset + 8], &bmpBytes[54 + 64], frame->size));
}

TEST(RecordingAvi, SecondCreateFinishesTheFirstMovie) {
  TempDir dir("crv_rec_avi");
  Page page;
  const auto px = Pixels(PW, PH, 5);
  ASSERT_EQ(CRV_CreateAVI((dir / "1.avi").c_str(), 40), 1);
  CRV_WriteAVI_RGB24(px.data(), PW, PH);
  CRV_WriteAVI_RGB24(px.data(), PW, PH);
  ASSERT_EQ(CRV_CreateAVI((dir / "2.avi").c_str(), 40), 1);
  CRV_WriteAVI_RGB24(px.data(), PW, PH);
  // The second movie is still open here, so the second create alone must have completed the first
  // file on disk.
  const RiffFile first = Walk(dir / "1.avi");
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(Frames(first).size(), 2u);
  EXPECT_EQ(first.riffs[0].Find("idx1")->size, 32u);
  EXPECT_EQ(CRV_CloseAVI(), 1);
  EXPECT_EQ(Frames(Walk(dir / "2.avi")).size(), 1u);
}

TEST(RecordingAvi, CodecSettingAndFailures) {
  TempDir dir("crv_rec_avi");
  Page page;
  EXPECT_EQ(CRV_SetAVICodec(7, 90), 0);
  EXPECT_EQ(CRV_CreateAVI((dir / "no-such-dir/x.avi").c_str(), 40), 0);
  EXPECT_STRNE(CRV_GetLastError(), "");
  EXPECT_EQ(CRV_CloseAVI(), 0);
  ASSERT_EQ(CRV_SetAVICodec(1, 500), 1);  // quality clamped to 100
  const std::string movie = dir / "j.avi";
  ASSERT_EQ(CRV_CreateAVI(movie.c_str(), 40), 1);
  const auto px = Pixels(PW, PH, 6);
  CRV_WriteAVI_RGB24(px.data(), PW, PH);
  ASSERT_EQ(CRV_CloseAVI(), 1);
  const RiffFile f = Walk(movie);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.riffs[0].Find("movi")->All("00dc").size(), 1u);
  EXPECT_EQ(f.Fourcc(Strf(f)->offset + 8 + 16), "MJPG");
}

}  // namespace

namespace {

// The engine's segment limit reaches the writer: a movie past it is OpenDML.
TEST(RecordingAvi, SegmentLimitMakesOpenDml) {
  TempDir dir("crv_rec_avi");
  Page page;
  auto& limit = crv::Engine().interchange.recording.aviSegmentLimit;
  const uint64_t saved = limit;
  limit = 8192;  // the headers take about 4.5 KiB of the first
  const std::string movie = dir / "o.avi";
  ASSERT_EQ(CRV_CreateAVI(movie.c_str(), 40), 1);
  // The limit is shared engine state and goes back before any frame is written, so the test also
  // relies on the writer taking it over at creation.
  limit = saved;
  const auto px = Pixels(PW, PH, 7);  // 832-byte frames
  for (int k = 0; k < 24; ++k) CRV_WriteAVI_RGB24(px.data(), PW, PH);
  ASSERT_EQ(CRV_CloseAVI(), 1);
  const RiffFile f = Walk(movie);
  ASSERT_TRUE(f.ok);
  // 24 chunks of 832 + 8 bytes are 20160 bytes, more than two segments of 8192 can hold.
  EXPECT_GE(f.riffs.size(), 3u);
  EXPECT_EQ(f.riffs.back().type, "AVIX");
  EXPECT_NE(f.riffs[0].Find("hdrl")->Find("odml"), nullptr);
  size_t frames = 0;
  for (const auto& riff : f.riffs) frames += riff.Find("movi")->All("00db").size();
  EXPECT_EQ(frames, 24u);
}

// MJPEG movies of palette bitmaps: frames are the palette colours, encoded.
TEST(RecordingAvi, PaletteBitmapsInAnMjpegMovie) {
  TempDir dir("crv_rec_avi");
  Page page;
  CRV_SetAVICodec(1, 95);
  const std::string movie = dir / "p.avi", bmp = dir / "p.bmp";
  WriteBmp8(bmp, PW, PH, 4, 9);
  ASSERT_EQ(CRV_CreateAVI(movie.c_str(), 40), 1);
  CRV_WriteAVI(bmp.c_str());
  ASSERT_EQ(CRV_CloseAVI(), 1);
  const RiffFile f = Walk(movie);
  ASSERT_TRUE(f.ok);
  const auto frames = f.riffs[0].Find("movi")->All("00dc");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(f.U16(Strf(f)->offset + 8 + 14), 24u);
  const std::string jpg = dir / "f.jpg";
  FILE* out = std::fopen(jpg.c_str(), "wb");
  // The chunk's data is written out unchanged and has to be a complete JPEG that ImageMagick can
  // open.
  std::fwrite(&f.bytes[frames[0]->offset + 8], 1, frames[0]->size, out);
  std::fclose(out);
  CRV_ReadFromFile(bmp.c_str());
  std::vector<uint8_t> expected(size_t(PW) * PH * 4);
  CRV_GetNewRGBA32(expected.data());
  CRV_DeleteNewRGBA();
  const auto decoded = crv::test::MagickRGBA(jpg, dir);
  ASSERT_EQ(decoded.size(), expected.size());
  double err = 0;
  // Alpha, the fourth byte of each pixel, is left out, so the mean runs over 21 * 13 * 3 = 819
  // samples.
  for (size_t i = 0; i < expected.size(); ++i)
    if (i % 4 != 3) err += std::abs(decoded[i] - expected[i]);
  EXPECT_LT(err / (PW * PH * 3), 12.0);
}

// An independent AVI reader, when the machine has one.
TEST(RecordingAvi, FfprobeCountsTheFrames) {
  if (crv::test::Shell("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe not installed";
  TempDir dir("crv_rec_avi");
  Page page;
  for (int codec : {0, 1}) {
    CRV_SetAVICodec(codec, 90);
    const std::string movie = dir / ("f" + std::to_string(codec) + ".avi");
    ASSERT_EQ(CRV_CreateAVI(movie.c_str(), 40), 1);
    const auto px = Pixels(PW, PH, codec);
    for (int k = 0; k < 5; ++k) CRV_WriteAVI_RGB24(px.data(), PW, PH);
    ASSERT_EQ(CRV_CloseAVI(), 1);
    // -count_frames makes ffprobe decode the stream, so the 5 is the number of frames it read and
    // not a header field. Width and height are printed before the count, whatever the order asked
    // for, hence "21,13,5".
    const std::string out = crv::test::Shell(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames,width,height -of csv=p=0 '" +
        movie + "'");
    EXPECT_NE(out.find(std::to_string(PW) + "," + std::to_string(PH) + ",5"), std::string::npos)
        << out;
  }
}

}  // namespace
