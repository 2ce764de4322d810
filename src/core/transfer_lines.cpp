// One layer line at a time in the RGBA32 run-length format.
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/line_codecs.h"
#include "core/transfer.h"

namespace crv::core {
namespace {

// Row `row` of a page-sized slot, or null outside the page.
uint16_t* PageRow(int32_t layer, int32_t row) {
  LayerSlot* slot = PageSlot(layer);
  if (slot == nullptr || row < 0 || row >= slot->height) return nullptr;
  return slot->pixels + int64_t(row) * slot->rowStride;
}

}  // namespace

int32_t GetRGBA32LayerLineRLE(uint8_t* dst, int32_t layer, int32_t row) {
  const uint16_t* line = PageRow(layer, row);
  if (line == nullptr || dst == nullptr) return 0;
  return RLECompressRGBA64ToRGBA32(line, dst, Engine().core.pageWidth);
}

void PutRGBA32LayerLineRLE(const uint8_t* src, int32_t layer, int32_t row) {
  uint16_t* line = PageRow(layer, row);
  if (line == nullptr || src == nullptr) return;
  RLEUncompressRGBA32ToRGBA64(src, line, Engine().core.pageWidth);
}

}  // namespace crv::core
