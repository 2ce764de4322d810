// Untrusted deflated layer blocks: whatever the bytes, the load either takes
// exactly one layer of pixels or leaves the layer as it was, and never touches
// memory outside its buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/engine_state.h"
#include "corvane.h"

namespace {

constexpr int32_t kW = 16, kH = 8, kLayer = 2;

void EnsurePage() {
  static bool ready = false;
  if (ready) return;
  CRV_CreateImage(nullptr, kW, kH, 8, 0);
  CRV_CreateLayer(kLayer, kW, kH);
  ready = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsurePage();
  crv::core::LayerSlot& slot = crv::Engine().core.layers[kLayer];
  const size_t bytes = size_t(kW) * kH * 8;
  std::memset(slot.pixels, 0x5A, bytes);
  // An exact-size copy (never null, even when empty), so reading one byte too far is caught.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
  if (size > 0) std::memcpy(block.get(), data, size);
  CRV_SetLastError("");
  CRV_LoadRGBA32LayerCompressed(block.get(), 0, int32_t(size), kLayer);
  const bool failed = CRV_GetLastError()[0] != '\0';
  if (failed) {
    for (size_t i = 0; i < bytes; ++i)
      if (reinterpret_cast<uint8_t*>(slot.pixels)[i] != 0x5A) std::abort();
  } else {
    // A success always came from whole pixels: every low byte is 0.
    for (size_t i = 0; i < bytes / 2; ++i)
      if ((slot.pixels[i] & 0xFF) != 0) std::abort();
  }
  return 0;
}
