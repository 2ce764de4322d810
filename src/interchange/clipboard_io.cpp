// The clipboard transport seen from the engine: NewRGBA in, RGBA32 copies out.
#include <cstring>

#include "core/engine_state.h"
#include "interchange/clipboard.h"
#include "interchange/new_rgba.h"
#include "platform/clipboard/clipboard.h"

namespace crv::interchange {

namespace clip = crv::platform::clipboard;
namespace img = crv::platform::imaging;

bool ReadClipboard() {
  img::Image image;
  clip::Carrier carrier = clip::Carrier::kEngine;
  if (!clip::GetImage(image, carrier) || image.channels != 4) return false;
  const int64_t pixels = int64_t(image.width) * image.height;
  // Another program's PNG carries true alpha; a bitmap or the engine's own
  // copy follows the convention.
  if (carrier != clip::Carrier::kPng) DecodeClipboardAlpha(image.pixels.get(), pixels);
  if (!CreateNewRGBA(image.width, image.height)) return false;
  std::memcpy(Engine().interchange.NewRGBA, image.pixels.get(), image.Bytes());
  return true;
}

bool PutClipboard(img::Image&& image) {
  if (image.pixels == nullptr || image.channels != 4) return false;
  // Other programs read alpha as it is: an image the convention calls opaque
  // (every alpha 0) goes to them opaque.
  const uint8_t* rgba = image.pixels.get();
  const int64_t pixels = int64_t(image.width) * image.height;
  bool allZero = true;
  for (int64_t i = 0; i < pixels && allZero; ++i) allZero = rgba[i * 4 + 3] == 0;
  return clip::PutImage(std::move(image), allZero);
}

bool PutClipboard(const uint8_t* rgba, int32_t width, int32_t height) {
  img::Image image;
  if (rgba == nullptr || !image.Allocate(width, height, 4)) return false;
  std::memcpy(image.pixels.get(), rgba, image.Bytes());
  return PutClipboard(std::move(image));
}

}  // namespace crv::interchange
