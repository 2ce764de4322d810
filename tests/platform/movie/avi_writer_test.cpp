// The AVI files are walked as RIFF trees by the test's own reader: header
// fields, chunk padding, idx1 and OpenDML indexes checked against the frame
// chunks they point at, and uncompressed frames decoded back to the input.
#include "platform/movie/avi_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/magick_files.h"
#include "support/riff_walker.h"

namespace {

namespace movie = crv::platform::movie;
using crv::test::ReadAll;
using crv::test::RiffChunk;
using crv::test::RiffFile;
using crv::test::TempDir;

// A frame that differs from every other frame and has no flat runs.
std::vector<uint8_t> FramePixels(int w, int h, int seed) {
  std::vector<uint8_t> px(size_t(w) * h * 3);
  // The cast wraps at 256. Consecutive seeds shift every byte by 31, and as 31 is odd no two seeds
  // less than 256 apart give the same frame.
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + seed * 31 + (i / 5) * 3);
  return px;
}

// The payload starts at offset + 8, behind the four-cc and the size field. The size leaves out any
// pad byte.
struct Frame {
  uint64_t offset;  // chunk header
  std::string id;
  uint32_t size;
};

// Every frame chunk of every movi list, in file order; fails on other chunks.
std::vector<Frame> MoviFrames(const RiffFile& f) {
  std::vector<Frame> out;
  for (const auto& riff : f.riffs) {
    const RiffChunk* movi = riff.Find("movi");
    EXPECT_NE(movi, nullptr);
    // EXPECT_NE does not stop the function, so a RIFF without a movi list has to be skipped here
    // before it is dereferenced.
    if (!movi) continue;
    for (const auto& c : movi->children) {
      // OpenDML puts this index chunk inside the movi list, next to the frames it describes.
      if (c.id == "ix00") continue;
      EXPECT_TRUE(c.id == "00db" || c.id == "00dc") << c.id;
      out.push_back({c.offset, c.id, c.size});
    }
  }
  return out;
}

// The pointers come from lookups in the RiffFile, so keep that object alive while using them. An
// absent chunk is null, which is how a test tells plain AVI from OpenDML.
struct Headers {
  const RiffChunk *avih, *strh, *strf, *indx, *odml;
};

Headers HeadersOf(const RiffFile& f) {
  // The headers are looked up in the first RIFF alone; at() throws if the walker found none.
  const RiffChunk& riff = f.riffs.at(0);
  EXPECT_EQ(riff.type, "AVI ");
  const RiffChunk* hdrl = riff.Find("hdrl");
  EXPECT_NE(hdrl, nullptr);
  const RiffChunk* strl = hdrl->Find("strl");
  EXPECT_NE(strl, nullptr);
  return {hdrl->Find("avih"), strl->Find("strh"), strl->Find("strf"), strl->Find("indx"),
          hdrl->Find("odml")};
}

// idx1: one entry per frame of the first RIFF, offsets from the 'movi'
// four-cc to the chunk header, keyframe flag, unpadded size.
void CheckLegacyIndex(const RiffFile& f, const std::vector<Frame>& frames, size_t firstRiffFrames) {
  // The frames are in file order, so those of the first RIFF lead the list and entry i can be
  // compared with frames[i]. A failed ASSERT leaves only this helper, and the calling test goes
  // on.
  const RiffChunk& riff = f.riffs.at(0);
  const RiffChunk* idx1 = riff.Find("idx1");
  ASSERT_NE(idx1, nullptr);
  ASSERT_EQ(idx1->size, 16 * firstRiffFrames);
  // The chunk offset is that of the LIST header; skipping its id and size lands on the 'movi'
  // four-cc. A frame directly behind the four-cc therefore has index offset 4.
  const uint64_t movi = riff.Find("movi")->offset + 8;
  for (size_t i = 0; i < firstRiffFrames; ++i) {
    const uint64_t e = idx1->offset + 8 + 16 * i;
    EXPECT_EQ(f.Fourcc(e), frames[i].id);
    EXPECT_EQ(f.U32(e + 4), 0x10u);
    EXPECT_EQ(movi + f.U32(e + 8), frames[i].offset) << i;
    EXPECT_EQ(f.U32(e + 12), frames[i].size);
  }
}

// The uncompressed frame decoded from bottom-up BGR rows padded to 4 bytes.
std::vector<uint8_t> DecodeDib(const RiffFile& f, const Frame& fr, int w, int h) {
  // Rounds the row up to a multiple of four: 37 pixels take 111 bytes and are stored in 112, while
  // 16 pixels take exactly 48.
  const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
  EXPECT_EQ(fr.size, stride * h);
  std::vector<uint8_t> px(size_t(w) * h * 3);
  // Output row y comes from stored row h - 1 - y, so for height 23 the top row is stored row 22.
  // The 2 - c turns BGR into RGB: red, c = 0, is the third byte of its pixel.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        px[(size_t(y) * w + x) * 3 + c] =
            f.bytes[fr.offset + 8 + (h - 1 - y) * stride + x * 3 + 2 - c];
  return px;
}

RiffFile Record(const std::string& file, const movie::AviSettings& s,
                const std::vector<std::vector<uint8_t>>& frames) {
  auto w = movie::AviWriter::Create(file.c_str(), s);
  EXPECT_NE(w, nullptr);
  for (const auto& px : frames)
    EXPECT_EQ(w->Write({px.data(), s.width, s.height, nullptr, 0}), movie::AviResult::kWritten);
  // The file is read back only after Close, so the walker sees the finished movie.
  EXPECT_TRUE(w->Close());
  RiffFile f = crv::test::WalkRiff(ReadAll(file));
  // A fatal ASSERT cannot be used in a function that returns a value, so callers must test f.ok
  // themselves before relying on the tree.
  EXPECT_TRUE(f.ok) << f.reason;
  return f;
}

TEST(AviWriter, UncompressedFramesAndHeaders) {
  TempDir dir("crv_avi");
  movie::AviSettings s;
  // The odd width makes each 111-byte row need one byte of padding, so a wrong stride would show
  // in the header sizes and in the decoded pixels.
  s.width = 37, s.height = 23, s.periodMs = 40, s.codec = movie::AviCodec::kUncompressed;
  std::vector<std::vector<uint8_t>> input;
  for (int k = 0; k < 3; ++k) input.push_back(FramePixels(37, 23, k));
  const RiffFile f = Record(dir / "a.avi", s, input);
  ASSERT_TRUE(f.ok);
  ASSERT_EQ(f.riffs.size(), 1u);  // plain AVI 1.0 under the limit
  const Headers h = HeadersOf(f);
  ASSERT_TRUE(h.avih && h.strh && h.strf);
  EXPECT_EQ(h.indx, nullptr);
  EXPECT_EQ(h.odml, nullptr);
  // Skips the chunk's id and size, so the numbers added below are field positions within the
  // header itself. The same holds for sh and bi.
  const uint64_t a = h.avih->offset + 8;
  EXPECT_EQ(f.U32(a), 40000u);          // microseconds per frame
  EXPECT_EQ(f.U32(a + 12), 0x10u);      // AVIF_HASINDEX
  EXPECT_EQ(f.U32(a + 16), 3u);         // frames
  EXPECT_EQ(f.U32(a + 24), 1u);         // streams
  EXPECT_EQ(f.U32(a + 28), 112u * 23);  // suggested buffer: the largest frame
  EXPECT_EQ(f.U32(a + 32), 37u);
  EXPECT_EQ(f.U32(a + 36), 23u);
  const uint64_t sh = h.strh->offset + 8;
  EXPECT_EQ(f.Fourcc(sh), "vids");
  EXPECT_EQ(f.Fourcc(sh + 4), "DIB ");
  // Rate divided by scale is the frame rate: 1000 / 40 = 25 frames per second.
  EXPECT_EQ(f.U32(sh + 20), 40u);    // scale = period
  EXPECT_EQ(f.U32(sh + 24), 1000u);  // rate
  EXPECT_EQ(f.U32(sh + 32), 3u);     // length
  EXPECT_EQ(f.U16(sh + 52), 37u);    // frame rectangle right, bottom
  EXPECT_EQ(f.U16(sh + 54), 23u);
  const uint64_t bi = h.strf->offset + 8;
  EXPECT_EQ(h.strf->size, 40u);
  EXPECT_EQ(f.U32(bi + 4), 37u);
  EXPECT_EQ(f.U32(bi + 8), 23u);  // positive height: bottom-up
  EXPECT_EQ(f.U16(bi + 14), 24u);
  EXPECT_EQ(f.U32(bi + 16), 0u);  // BI_RGB
  EXPECT_EQ(f.U32(bi + 20), 112u * 23);
  const auto frames = MoviFrames(f);
  ASSERT_EQ(frames.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(frames[k].id, "00db");
    EXPECT_EQ(DecodeDib(f, frames[k], 37, 23), input[k]) << "frame " << k;
  }
  CheckLegacyIndex(f, frames, 3);
}

TEST(AviWriter, MjpegFramesArePaddedIndexedAndDecodable) {
  TempDir dir("crv_avi");
  movie::AviSettings s;
  s.width = 64, s.height = 48, s.periodMs = 33, s.codec = movie::AviCodec::kMjpeg, s.quality = 90;
  std::vector<std::vector<uint8_t>> input;
  // JPEG is lossy, so the frames are smooth gradients instead of FramePixels noise. The largest
  // value is 40 + 63 + 70 + 40 + 25 = 238, so no byte wraps and makes a hard edge.
  for (int k = 0; k < 6; ++k) {
    std::vector<uint8_t> px(64 * 48 * 3);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        for (int c = 0; c < 3; ++c)
          px[(y * 64 + x) * 3 + c] = uint8_t(40 + x + y * (c + 1) / 2 + c * 20 + k * 5);
    input.push_back(px);
  }
  const RiffFile f = Record(dir / "m.avi", s, input);
  ASSERT_TRUE(f.ok) << f.reason;
  const Headers h = HeadersOf(f);
  EXPECT_EQ(f.Fourcc(h.strh->offset + 12), "MJPG");
  EXPECT_EQ(f.Fourcc(h.strf->offset + 8 + 16), "MJPG");
  const auto frames = MoviFrames(f);
  ASSERT_EQ(frames.size(), 6u);
  uint32_t largest = 0;
  for (size_t k = 0; k < frames.size(); ++k) {
    const Frame& fr = frames[k];
    EXPECT_EQ(fr.id, "00dc");
    // RIFF chunks start at even offsets. A JPEG can have an odd length, and then a pad byte that
    // its size field does not count must follow.
    EXPECT_EQ(fr.offset % 2, 0u);
    largest = std::max(largest, fr.size);
    // Each chunk is a whole JPEG: ImageMagick decodes it close to the input.
    const std::string jpg = dir / ("f" + std::to_string(k) + ".jpg");
    FILE* out = std::fopen(jpg.c_str(), "wb");
    // Writes exactly the payload, without the chunk header or pad byte, so the decoder gets only
    // what the size field covers.
    std::fwrite(&f.bytes[fr.offset + 8], 1, fr.size, out);
    std::fclose(out);
    const auto rgba = crv::test::MagickRGBA(jpg, dir);
    ASSERT_EQ(rgba.size(), 64u * 48 * 4) << "frame " << k;
    double err = 0;
    // Mean absolute difference per colour sample. The decoded pixels have four bytes and the input
    // three, hence the two strides; alpha is not compared.
    for (size_t i = 0; i < 64 * 48; ++i)
      for (int c = 0; c < 3; ++c) err += std::abs(rgba[i * 4 + c] - input[k][i * 3 + c]);
    EXPECT_LT(err / (64 * 48 * 3), 3.0) << "frame " << k;
  }
  // JPEG sizes vary from frame to frame, so the suggested buffer size must equal the largest one
  // found.
  EXPECT_EQ(f.U32(h.avih->offset + 8 + 28), largest);
  CheckLegacyIndex(f, frames, 6);
}

// A small segment limit makes a short movie cross into OpenDML.
TEST(AviWriter, PastTheLimitContinuesAsOpenDml) {
  TempDir dir("crv_avi");
  movie::AviSettings s;
  s.width = 16, s.height = 16, s.periodMs = 100, s.codec = movie::AviCodec::kUncompressed;
  // A frame takes 16 * 16 * 3 + 8 = 776 bytes, so at most 21 fit into 16384, and headers and
  // indexes need room as well. Sixty frames must therefore spread over several RIFFs.
  s.segmentLimit = 16 * 1024;
  std::vector<std::vector<uint8_t>> input;
  for (int k = 0; k < 60; ++k) input.push_back(FramePixels(16, 16, k));
  const RiffFile f = Record(dir / "o.avi", s, input);
  ASSERT_TRUE(f.ok) << f.reason;
  ASSERT_GT(f.riffs.size(), 3u);
  for (size_t r = 0; r < f.riffs.size(); ++r) {
    EXPECT_EQ(f.riffs[r].type, r == 0 ? "AVI " : "AVIX");
    EXPECT_LE(f.riffs[r].size, s.segmentLimit);
  }
  const auto frames = MoviFrames(f);
  ASSERT_EQ(frames.size(), 60u);
  for (size_t k = 0; k < frames.size(); ++k)
    EXPECT_EQ(DecodeDib(f, frames[k], 16, 16), input[k]) << "frame " << k;

  const Headers h = HeadersOf(f);
  ASSERT_TRUE(h.indx && h.odml);
  // Counted from the file, so the test does not depend on how many frames the writer fits into the
  // first RIFF.
  const size_t firstFrames = f.riffs[0].Find("movi")->All("00db").size();
  EXPECT_EQ(f.U32(h.avih->offset + 8 + 16), firstFrames);  // avih: the first RIFF
  EXPECT_EQ(f.U32(h.strh->offset + 8 + 32), 60u);          // strh: all frames
  EXPECT_EQ(f.U32(h.odml->Find("dmlh")->offset + 8), 60u);
  CheckLegacyIndex(f, frames, firstFrames);

  // Super index: one entry per RIFF, each the ix00 at the end of its movi.
  const uint64_t ix = h.indx->offset + 8;
  // Four 32-bit words per entry: a 64-bit offset, a size and a duration. This is the step of 16
  // used for e below.
  EXPECT_EQ(f.U16(ix), 4u);
  EXPECT_EQ(f.bytes[ix + 3], 0x00);  // index of indexes
  ASSERT_EQ(f.U32(ix + 4), f.riffs.size());
  EXPECT_EQ(f.Fourcc(ix + 8), "00db");
  // Runs on across the RIFFs, because the frame list is flat while each ix00 covers only its own
  // movi list.
  size_t frame = 0;
  for (size_t r = 0; r < f.riffs.size(); ++r) {
    const RiffChunk* movi = f.riffs[r].Find("movi");
    const RiffChunk& chunkIndex = movi->children.back();
    ASSERT_EQ(chunkIndex.id, "ix00");
    const uint64_t e = ix + 24 + 16 * r;
    EXPECT_EQ(f.U64(e), chunkIndex.offset);
    // The super index counts the eight header bytes of the ix00 chunk, which the chunk's own size
    // field leaves out.
    EXPECT_EQ(f.U32(e + 8), chunkIndex.size + 8);
    const uint32_t n = f.U32(e + 12);
    EXPECT_EQ(n, movi->All("00db").size());
    // ix00 entries: base + offset is the frame data, top bit clear = keyframe.
    const uint64_t c = chunkIndex.offset + 8;
    EXPECT_EQ(f.bytes[c + 3], 0x01);
    EXPECT_EQ(f.U32(c + 4), n);
    // The 64-bit base lets the 32-bit entry offsets reach frames anywhere in a large file.
    const uint64_t base = f.U64(c + 12);
    for (uint32_t i = 0; i < n; ++i, ++frame) {
      ASSERT_LT(frame, frames.size());
      // These entries point at the frame data, whereas idx1 points at the chunk header, hence the
      // + 8.
      EXPECT_EQ(base + f.U32(c + 24 + 8 * i), frames[frame].offset + 8);
      EXPECT_EQ(f.U32(c + 28 + 8 * i), frames[frame].size);
    }
  }
  // Together the ix00 chunks must cover all the frames, with none left over.
  EXPECT_EQ(frame, 60u);
}

TEST(AviWriter, IndexedFramesKeepTheirPaletteAndRefuseOthers) {
  TempDir dir("crv_avi");
  movie::AviSettings s;
  s.width = 5, s.height = 3, s.periodMs = 50, s.codec = movie::AviCodec::kUncompressed;
  const uint8_t palette[9] = {10, 20, 30, 200, 100, 0, 1, 2, 3};
  // Differs from the first palette in its last byte only, so the writer has to compare the entire
  // palette to refuse it.
  const uint8_t other[9] = {10, 20, 30, 200, 100, 0, 1, 2, 4};
  const uint8_t idx[15] = {0, 1, 2, 0, 1, 2, 2, 2, 1, 0, 1, 1, 0, 0, 2};
  const std::vector<uint8_t> rgb(15 * 3, 9);
  auto w = movie::AviWriter::Create((dir / "p.avi").c_str(), s);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Write({idx, 5, 3, palette, 3}), movie::AviResult::kWritten);
  EXPECT_EQ(w->Write({idx, 5, 3, other, 3}), movie::AviResult::kWrongFormat);
  EXPECT_EQ(w->Write({idx, 5, 3, palette, 2}), movie::AviResult::kWrongFormat);
  EXPECT_EQ(w->Write({rgb.data(), 5, 3, nullptr, 0}), movie::AviResult::kWrongFormat);
  EXPECT_EQ(w->Write({idx, 4, 3, palette, 3}), movie::AviResult::kWrongFormat);
  // A refused frame does not spoil the movie: the next matching one is accepted, and Frames()
  // counts just the two that were written.
  EXPECT_EQ(w->Write({idx, 5, 3, palette, 3}), movie::AviResult::kWritten);
  EXPECT_EQ(w->Frames(), 2);
  ASSERT_TRUE(w->Close());
  const RiffFile f = crv::test::WalkRiff(ReadAll(dir / "p.avi"));
  ASSERT_TRUE(f.ok) << f.reason;
  const Headers h = HeadersOf(f);
  const uint64_t bi = h.strf->offset + 8;
  EXPECT_EQ(h.strf->size, 40u + 3 * 4);
  EXPECT_EQ(f.U16(bi + 14), 8u);
  EXPECT_EQ(f.U32(bi + 32), 3u);  // biClrUsed
  // Palette entries are stored as blue, green, red and a zero byte, so 10, 20, 30 becomes 30, 20,
  // 10, 0.
  const uint8_t bgr0[12] = {30, 20, 10, 0, 0, 100, 200, 0, 3, 2, 1, 0};
  EXPECT_EQ(0, std::memcmp(&f.bytes[bi + 40], bgr0, 12));
  const auto frames = MoviFrames(f);
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(frames[0].size, 8u * 3);  // rows of 5 indices padded to 8
  // Index rows are bottom-up as well, and only the five real bytes of each eight-byte row are
  // compared.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(f.bytes[frames[0].offset + 8 + (2 - y) * 8 + x], idx[y * 5 + x]);
}

TEST(AviWriter, EmptyMovieIsAValidFile) {
  TempDir dir("crv_avi");
  movie::AviSettings s;
  s.width = 8, s.height = 8;
  const RiffFile f = Record(dir / "e.avi", s, {});
  ASSERT_TRUE(f.ok) << f.reason;
  EXPECT_EQ(f.U32(HeadersOf(f).avih->offset + 8 + 16), 0u);
  EXPECT_TRUE(MoviFrames(f).empty());
  // With no frames the idx1 chunk must still be present, with size 0.
  CheckLegacyIndex(f, {}, 0);
}

TEST(AviWriter, WriteErrorFailsTheMovieForGood) {
  movie::AviSettings s;
  s.width = 1024, s.height = 512, s.codec = movie::AviCodec::kUncompressed;  // 1.5 MB frames
  // On Linux this device can be opened, but every write to it fails with a disk-full error, so
  // Create succeeds and the failure comes later.
  auto w = movie::AviWriter::Create("/dev/full", s);
  ASSERT_NE(w, nullptr);
  const std::vector<uint8_t> px(size_t(1024) * 512 * 3, 7);
  movie::AviResult r = movie::AviResult::kWritten;
  // Buffering may delay the error past the first call, so up to three large frames are tried until
  // one reports it.
  for (int k = 0; k < 3 && r == movie::AviResult::kWritten; ++k)
    r = w->Write({px.data(), 1024, 512, nullptr, 0});
  EXPECT_EQ(r, movie::AviResult::kWriteError);
  // Once a write has failed, later frames get a different result from the first failure, and Close
  // reports false too.
  EXPECT_EQ(w->Write({px.data(), 1024, 512, nullptr, 0}), movie::AviResult::kFailedBefore);
  EXPECT_TRUE(w->Failed());
  EXPECT_FALSE(w->Close());
  EXPECT_EQ(movie::AviWriter::Create("/nonexistent-dir/x.avi", s), nullptr);
}

}  // namespace
