// Copies of the page, a rectangle of it or host pixels onto the clipboard.
#include <algorithm>
#include <memory>

#include "core/engine_state.h"
#include "interchange/clipboard.h"
#include "interchange/new_rgba.h"
#include "mask/mask.h"
#include "platform/imaging/file_image.h"
#include "platform/imaging/geometry.h"
#include "processing/buffers.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;

namespace {

bool MaskOn() { return Engine().mask.maskEnabled != 0; }

// The current layer as a page-sized RGBA32 copy in the tool source buffer,
// its alpha scaled by the mask when asked; null without a layer.
uint8_t* LayerInToolBuffer(bool fold) {
  processing::ToolAllocSrcBuffer32();
  uint8_t* tool = processing::PageBuffer(Engine().processing.toolSource32, 4);
  if (tool != nullptr && fold && MaskOn()) mask::ApplyMaskToAlpha_RGBA32(tool);
  return tool;
}

// Frees the tool buffer when the copy is done, however it ends.
struct ToolBufferRelease {
  ~ToolBufferRelease() { processing::FreeBuffer(Engine().processing.toolSource32); }
};

}  // namespace

void ToClipboard(int32_t useMask) {
  ToolBufferRelease release;
  uint8_t* tool = LayerInToolBuffer((useMask & 0xFF) != 0);
  if (tool == nullptr) return;
  const auto& core = Engine().core;
  // Encoded like every other copy, so a transparent layer comes back transparent.
  EncodeClipboardAlpha(tool, int64_t(core.pageWidth) * core.pageHeight);
  if (!PutClipboard(tool, core.pageWidth, core.pageHeight)) Fail();
}

void ToClipboardRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const auto& core = Engine().core;
  // The rectangle between the two corners, whichever way round, on the page.
  const img::CropRect rect{std::max(std::min(x1, x2), 0), std::max(std::min(y1, y2), 0),
                           std::min(std::max(x1, x2), core.pageWidth),
                           std::min(std::max(y1, y2), core.pageHeight)};
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  ToolBufferRelease release;
  uint8_t* tool = LayerInToolBuffer(true);
  if (tool == nullptr) return;
  img::Image crop;
  if (!crop.Allocate(rect.right - rect.left, rect.bottom - rect.top, 4)) Fail();
  if (!img::CropImage(tool, core.pageWidth, core.pageHeight, int64_t(core.pageWidth) * 4,
                      crop.pixels.get(), int64_t(crop.width) * 4, rect, 4))
    Fail();
  EncodeClipboardAlpha(crop.pixels.get(), int64_t(crop.width) * crop.height);
  if (!PutClipboard(std::move(crop))) Fail();
}

void RGBA32ToClipboardRect(const uint8_t* pixels, int32_t x, int32_t y, int32_t width,
                           int32_t height, int32_t useMask) {
  if (pixels == nullptr) return;
  if (width > kMaxHostSide || height > kMaxHostSide) Fail();
  // The host's pixels are read only: the mask and the encoding go into a copy.
  img::Image copy;
  if (!copy.Allocate(width, height, 4)) Fail();
  std::copy_n(pixels, copy.Bytes(), copy.pixels.get());
  if ((useMask & 0xFF) != 0 && MaskOn())
    mask::ApplyMaskToAlphaRect_RGBA32(copy.pixels.get(), width * 4, x, y,
                                      int32_t(int64_t(x) + width - 1),
                                      int32_t(int64_t(y) + height - 1));
  EncodeClipboardAlpha(copy.pixels.get(), int64_t(width) * height);
  if (!PutClipboard(std::move(copy))) Fail();
}

}  // namespace crv::interchange
