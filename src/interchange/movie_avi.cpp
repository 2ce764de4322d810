// AVI recording: frames of the page size captured at creation, from host
// RGB24 pixels or from BMP files (palette BMPs stay indexed with their palette).
#include <cstring>

#include "core/engine_state.h"
#include "core/errors.h"
#include "interchange/recording.h"
#include "platform/imaging/file_image.h"
#include "platform/movie/avi_writer.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;
namespace movie = crv::platform::movie;

namespace {

// The last-error text of each frame outcome (null: no error).
constexpr const char* kFrameErrors[] = {
    nullptr,
    "AVI frame refused: its size or depth differs from the movie's",
    "AVI frame refused: it does not fit a RIFF segment",
    "AVI write error",
    "AVI frame ignored: an earlier write failed",
};

// The numeric value of the write result indexes kFrameErrors, so the enum's order and the table's
// must change together. A successful frame maps to the null entry and leaves any earlier
// last-error text in place.
void WriteFrame(const movie::AviFrame& frame) {
  auto& rec = Engine().interchange.recording;
  const auto result = rec.avi->Write(frame);
  if (const char* text = kFrameErrors[int(result)]) core::SetLastError(text);
}

}  // namespace

int64_t CreateAVI(const char* fileName, int32_t periodMs) {
  auto& rec = Engine().interchange.recording;
  // A movie still open is closed first, so it is completed before its writer is replaced; its
  // result is dropped, though a failure still records its text.
  if (rec.avi) CloseAVI();
  rec.aviWidth = Engine().core.pageWidth;
  rec.aviHeight = Engine().core.pageHeight;
  movie::AviSettings s;
  s.width = rec.aviWidth;
  s.height = rec.aviHeight;
  // A period of zero or less becomes 1 ms.
  s.periodMs = periodMs < 1 ? 1 : periodMs;
  // Codec and quality are copied here, so a SetAVICodec call made while recording takes effect
  // with the next CreateAVI.
  s.codec = rec.aviCodec;
  s.quality = rec.aviQuality;
  s.segmentLimit = rec.aviSegmentLimit;
  rec.avi = movie::AviWriter::Create(fileName, s);
  if (!rec.avi) {
    core::SetLastError("CreateAVI: cannot create the file");
    return 0;
  }
  return 1;
}

void WriteAVI_RGB24(const uint8_t* pixels, int32_t width, int32_t height) {
  auto& rec = Engine().interchange.recording;
  if (!rec.avi) return;
  WriteFrame(movie::AviFrame{pixels, width, height, nullptr, 0});
}

void WriteAVI(const char* bitmapFileName) {
  auto& rec = Engine().interchange.recording;
  if (!rec.avi) return;
  img::Source src;
  // Zero bits stands for a file that could not be opened; it is not an indexed depth and also
  // stops the ReadBmp branch, so both cases end in the error below.
  const int32_t bits = img::OpenSource(bitmapFileName, src) ? img::BmpBitCount(src) : 0;
  img::Image image;
  uint8_t palette[768];
  int32_t colours = 0;
  const bool indexed = bits == 1 || bits == 4 || bits == 8;
  const bool read = indexed ? img::ReadBmpIndexed(src, image, palette, colours)
                            : bits != 0 && img::ReadBmp(src, 3, image);
  if (!read) {
    core::SetLastError("WriteAVI: cannot read the bitmap file");
    return;
  }
  // The frame only borrows the image and palette, which are locals that die on return. A null
  // palette marks the pixels as RGB24 instead of indices.
  WriteFrame(movie::AviFrame{image.pixels.get(), image.width, image.height,
                             indexed ? palette : nullptr, colours});
}

int32_t CloseAVI() {
  auto& rec = Engine().interchange.recording;
  if (!rec.avi) return 0;
  // The outcome has to be taken before reset() destroys the writer. The recorder ends up empty
  // even on failure, so a second CloseAVI returns 0.
  const bool ok = rec.avi->Close();
  rec.avi.reset();
  if (!ok) core::SetLastError("CloseAVI: the movie file could not be completed");
  return ok ? 1 : 0;
}

int32_t SetAVICodec(int32_t codec, int32_t quality) {
  auto& rec = Engine().interchange.recording;
  // The check precedes both assignments, so an unknown codec leaves the earlier codec and quality
  // untouched. An accepted call clamps quality to 1..100: 0 becomes 1 and 150 becomes 100.
  if (codec != int32_t(movie::AviCodec::kUncompressed) && codec != int32_t(movie::AviCodec::kMjpeg))
    return 0;
  rec.aviCodec = movie::AviCodec(codec);
  rec.aviQuality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  return 1;
}

}  // namespace crv::interchange
