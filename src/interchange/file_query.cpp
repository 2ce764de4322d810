// Resolution and size queries, renaming.
#include <cstdint>
#include <cstdio>

#include "interchange/image_files.h"
#include "interchange/new_rgba.h"
#include "platform/imaging/file_image.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;

namespace {
// trunc() into int32 range; resolutions beyond it are nonsense anyway.
int32_t Trunc(double v) { return v >= 2147483647.0 ? INT32_MAX : int32_t(v); }
}  // namespace

// The tolerance of one absorbs truncation on the way through a file. 300 dpi is written as 11811
// dots per metre, which reads back as 299.9994, truncates to 299 and snaps to 300 again.
int32_t SnapDPI(int32_t dpi) {
  static constexpr int32_t kSnaps[] = {96, 150, 200, 300, 450, 600};
  for (int32_t v : kSnaps)
    if (dpi >= v - 1 && dpi <= v + 1) return v;
  return 72;
}

// The file's resolution from its header in the units each format uses.
int32_t GetDPIFromFile(const char* fileName) {
  constexpr double kInchPerCm = 2.5400000025908, kInchPerMetre = 0.025400000025908;
  img::Source src;
  img::Header h;
  int32_t dpi = 72;
  // A file that cannot be opened or whose header cannot be read reports 72 instead of throwing,
  // unlike GetPNGSize.
  if (!img::OpenSource(fileName, src) || !img::ReadHeader(src, h)) return SnapDPI(dpi);
  const double r = double(h.resolution);
  // The same unit code means different things per format: 2 is per metre in a BMP, per centimetre
  // in a JPEG and per inch in a TIFF or PSD. A JPEG with unit 2 and 118 gives 299.72, so 299,
  // which snaps to 300. Unlisted units keep 72.
  switch (src.type) {
    case img::kTypeBmp:
      if (h.unit == 1)
        dpi = Trunc(r * kInchPerCm);
      else if (h.unit == 2)
        dpi = Trunc(r * kInchPerMetre);
      break;
    case img::kTypeJpeg:
      if (h.unit == 1)
        dpi = Trunc(r);
      else if (h.unit == 2)
        dpi = Trunc(r * kInchPerCm);
      break;
    case img::kTypePng:
      if (h.unit == 1) dpi = Trunc(r * kInchPerMetre);
      break;
    case img::kTypeTiff:
    case img::kTypePsd:
      if (h.unit == 2)
        dpi = Trunc(r);
      else if (h.unit == 3)
        dpi = Trunc(r * kInchPerCm);
      break;
    default:
      break;
  }
  return SnapDPI(dpi);
}

void GetPNGSize(const char* fileName, int32_t& width, int32_t& height) {
  img::Source src;
  img::Header h;
  // The type test comes before the header read, and both outputs are assigned only after every
  // check has passed, so a failure leaves the caller's values untouched.
  if (!img::OpenSource(fileName, src) || src.type != img::kTypePng || !img::ReadHeader(src, h))
    Fail();
  width = h.width;
  height = h.height;
}

void RenameFile(const char* oldName, const char* newName) {
  if (oldName == nullptr || newName == nullptr || std::rename(oldName, newName) != 0) Fail();
}

}  // namespace crv::interchange
