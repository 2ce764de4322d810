// Flags, display options and the operations on the plane alone.
#include <algorithm>
#include <cstring>

#include "core/line_codecs.h"
#include "history/undo.h"
#include "mask/mask.h"
#include "mask/mask_polarity.h"
#include "mask/mask_rows.h"

namespace crv::mask {
namespace {

MaskState& M() { return Engine().mask; }

int64_t PlaneBytes(const Page& page) { return int64_t(page.width) * page.height * 2; }

// Walks the records of one encoded line of width pixels without writing:
// true when they cover the line exactly (no zero count, no run past its end).
bool LineFitsRow(const uint8_t* src, int32_t width) {
  int32_t x = 0;
  for (; x < width; src += 2) {
    if (src[0] == 0) return false;
    x += src[0];
  }
  return x == width;
}

}  // namespace

void MarkWholePageDirty() {
  const Page page = CurrentPage();
  if (page.width > 0 && page.height > 0)
    history::WidenDirtyRect(0, 0, page.width - 1, page.height - 1);
}

void EnableMask(int32_t flag) { M().maskEnabled = static_cast<uint8_t>(flag); }

void DisplayMask(int32_t flag) { M().maskDisplayed = static_cast<uint8_t>(flag); }

void SetMaskMakerOn() { M().maskMakerOn = 1; }

void SetMaskOptions(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                    int32_t full) {
  // A 32-bit left shift by 8, written unsigned so no argument can overflow.
  auto shifted = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 8); };
  MaskState& m = M();
  const int32_t odd[3] = {r1, g1, b1}, even[3] = {r2, g2, b2};
  for (int i = 0; i < 3; ++i) {
    m.maskTintOdd[i] = shifted(odd[i]);
    m.maskTintEven[i] = shifted(even[i]);
  }
  m.maskTintFull = full;
}

void ClearMask(int32_t r, int32_t g, int32_t b) {
  const Page page = CurrentPage();
  if (page.plane == nullptr) return;
  // The mean of three int32 channels fits in int64; out-of-range greys only
  // need to stay on their side of the two thresholds.
  const int64_t mean = (int64_t(r) + g + b) / 3;
  const uint16_t m = GreyToMask(static_cast<int32_t>(std::clamp<int64_t>(mean, -1, 65536)));
  std::fill_n(page.plane, int64_t(page.width) * page.height, m);
  MarkWholePageDirty();
}

void InvertMask() {
  const Page page = CurrentPage();
  if (page.plane == nullptr) return;
  // Rows on the pool: each band writes only its own mask rows.
  ForEachRow(page.height, [&](int32_t y) {
    uint16_t* m = page.Row(y);
    for (int32_t x = 0; x < page.width; ++x) m[x] = static_cast<uint16_t>(SEL_FULL - m[x]);
  });
  MarkWholePageDirty();
}

void GetMaskData16(void* dst) {
  const Page page = CurrentPage();
  if (page.plane == nullptr || dst == nullptr) return;
  std::memcpy(dst, page.plane, size_t(PlaneBytes(page)));
}

void SetMaskData16(const void* src) {
  const Page page = CurrentPage();
  if (page.plane == nullptr || src == nullptr) return;
  std::memcpy(page.plane, src, size_t(PlaneBytes(page)));
  MarkWholePageDirty();
}

int32_t GetMaskLineRLE(uint8_t* dst, int32_t row) {
  const Page page = CurrentPage();
  if (page.plane == nullptr || dst == nullptr || row < 0 || row >= page.height) return 0;
  return core::RLECompressG16ToG8(page.Row(row), dst, page.width);
}

void PutMaskLineRLE(const uint8_t* src, int32_t row) {
  const Page page = CurrentPage();
  if (page.plane == nullptr || src == nullptr || row < 0 || row >= page.height) return;
  if (!LineFitsRow(src, page.width)) return;
  core::RLEUncompressG8ToG16(src, page.Row(row), page.width);
  history::WidenDirtyRect(0, row, page.width - 1, row);
}

int32_t GetMask64(int32_t x, int32_t y) {
  const Page page = CurrentPage();
  const core::LayerSlot* layer = Engine().core.currentLayer;
  if (page.plane == nullptr || layer == nullptr || layer->pixels == nullptr || !M().maskEnabled)
    return 0;
  if (x < 0 || y < 0 || x >= page.width || y >= page.height) return 0;
  return MaskToGrey(page.Row(y)[x]);
}

}  // namespace crv::mask
