// Reads into NewRGBA (clipboard, screen) and the plain paste over the layer.
#include <cstring>

#include "core/engine_state.h"
#include "core/transfer.h"
#include "interchange/clipboard.h"
#include "interchange/new_rgba.h"
#include "platform/capture/capture.h"
#include "platform/imaging/overlay.h"
#include "processing/buffers.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;

namespace {

// NewRGBA laid over a copy of the current layer at (x, y), alpha-blended and
// clipped to the page, and loaded back through the selection. Frees the tool
// buffer and NewRGBA.
uint8_t OverlayNewRGBA(int32_t x, int32_t y) {
  auto& s = Engine().interchange;
  const auto& core = Engine().core;
  uint8_t result = 0;
  processing::ToolAllocSrcBuffer32();
  uint8_t* tool = processing::PageBuffer(Engine().processing.toolSource32, 4);
  if (tool != nullptr && s.NewRGBA != nullptr &&
      img::OverlayImage(tool, core.pageWidth, core.pageHeight, 4, int64_t(core.pageWidth) * 4,
                        s.NewRGBA, s.newRGBAWidth, s.newRGBAHeight, int64_t(s.newRGBAWidth) * 4, x,
                        y, 1.0)) {
    core::LoadRGBA32(tool, core.pageWidth * 4, true);
    result = 1;
  }
  processing::FreeBuffer(Engine().processing.toolSource32);
  DeleteNewRGBA();
  return result;
}

}  // namespace

uint8_t FromClipboard() { return ReadClipboard() ? 1 : 0; }

uint8_t FromClipboardInto(int32_t x, int32_t y, int32_t centred) {
  // An empty clipboard pastes nothing (not whatever NewRGBA held before).
  if (!ReadClipboard()) return 0;
  const auto& s = Engine().interchange;
  if (centred == 1) {
    x -= s.newRGBAWidth / 2;
    y -= s.newRGBAHeight / 2;
  }
  return OverlayNewRGBA(x, y);
}

uint8_t ScreenCapture() {
  img::Image screen;
  if (!platform::capture::CapturePrimaryScreen(nullptr, screen)) return 0;
  if (!CreateNewRGBA(screen.width, screen.height)) return 0;
  // The capture is opaque already (alpha 255 on every pixel).
  std::memcpy(Engine().interchange.NewRGBA, screen.pixels.get(), screen.Bytes());
  return 1;
}

uint8_t ScreenCaptureInto() {
  if (ScreenCapture() == 0) return 0;
  return OverlayNewRGBA(0, 0);
}

}  // namespace crv::interchange
