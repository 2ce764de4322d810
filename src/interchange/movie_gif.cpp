// Animated GIF recording: frames of the page size captured at creation, each
// quantized to its own palette of at most 256 colours with dithering.
#include <cstring>
#include <memory>

#include "core/engine_state.h"
#include "core/errors.h"
#include "interchange/recording.h"
#include "platform/imaging/file_image.h"
#include "platform/movie/gif_animation.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;
namespace movie = crv::platform::movie;

namespace {

constexpr int32_t kMaxDelayMs = 655350;  // 65535 hundredths, the field's largest

}  // namespace

int32_t CreateGIF(const char* fileName, int32_t delayMs, const uint8_t* palette) {
  auto& rec = Engine().interchange.recording;
  if (rec.gif) CloseGIF();
  if (palette)
    std::memcpy(rec.gifPalette, palette, sizeof rec.gifPalette);
  else
    std::memset(rec.gifPalette, 0, sizeof rec.gifPalette);
  rec.gifWidth = Engine().core.pageWidth;
  rec.gifHeight = Engine().core.pageHeight;
  rec.gifDelay = (delayMs < 0 ? 0 : delayMs > kMaxDelayMs ? kMaxDelayMs : delayMs) / 10;
  // The palette block holds B, G, R, reserved per entry; giflib takes R, G, B.
  uint8_t global[256 * 3];
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) global[i * 3 + c] = rec.gifPalette[i * 4 + 2 - c];
  rec.gif = movie::GifAnimation::Create(fileName, rec.gifWidth, rec.gifHeight, global);
  if (!rec.gif) {
    core::SetLastError("CreateGIF: cannot create the file");
    return 0;
  }
  return rec.gifDelay;
}

void WriteGIF_RGB24(const uint8_t* pixels, int32_t width, int32_t height) {
  auto& rec = Engine().interchange.recording;
  if (!rec.gif) return;
  if (!pixels || width != rec.gifWidth || height != rec.gifHeight) {
    core::SetLastError("GIF frame refused: its size differs from the animation's");
    return;
  }
  std::unique_ptr<uint8_t[]> indices(new uint8_t[size_t(width) * size_t(height)]);
  uint8_t palette[256 * 3];
  const int32_t colours =
      img::QuantizeRGB24(pixels, width, height, 256, true, indices.get(), palette);
  if (colours < 1 || !rec.gif->AddFrame(indices.get(), palette, colours, rec.gifDelay))
    core::SetLastError("GIF write error");
}

int32_t CloseGIF() {
  auto& rec = Engine().interchange.recording;
  if (!rec.gif) return 0;
  const bool ok = rec.gif->Close();
  rec.gif.reset();
  if (!ok) core::SetLastError("CloseGIF: the animation file could not be completed");
  return ok ? 1 : 0;
}

}  // namespace crv::interchange
