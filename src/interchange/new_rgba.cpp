/*
 * Keeps the one RGBA32 block that image readers fill and the host then copies out, resizes or
 * loads into a layer. Pointer and size live in the shared engine state. A block arrives either by
 * allocation here, with the caller writing the pixels afterwards, or by adoption of one already
 * decoded; both routes release the previous block first. Release clears the pointer but keeps the
 * size, so the pixel readers ask Pixels() whether there is an image at all.
 */
#include "interchange/new_rgba.h"

#include <cstring>
#include <memory>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/transfer.h"
#include "platform/imaging/file_image.h"
#include "platform/imaging/resample.h"

namespace crv::interchange {

namespace {
InterchangeState& S() { return Engine().interchange; }
size_t Pixels() {
  const auto& s = S();
  if (s.NewRGBA == nullptr || s.newRGBAWidth <= 0 || s.newRGBAHeight <= 0) return 0;
  return size_t(s.newRGBAWidth) * size_t(s.newRGBAHeight);
}
}  // namespace

bool CreateNewRGBA(int32_t width, int32_t height) {
  // The old image goes before the new size is checked, so it is lost even when this call returns
  // false.
  DeleteNewRGBA();
  auto& s = S();
  s.newRGBAWidth = width;
  s.newRGBAHeight = height;
  if (width <= 0 || height <= 0) return false;
  // The product is widened to 64 bits first: 30000 x 20000 x 4 is 2,400,000,000, beyond int32_t.
  s.NewRGBA = core::x_NewCharUndoReduce(int64_t(width) * int64_t(height) * 4);
  return s.NewRGBA != nullptr;
}

void DeleteNewRGBA() {
  auto& s = S();
  core::FreeBlock(s.NewRGBA);
  s.NewRGBA = nullptr;
}

void AdoptNewRGBA(uint8_t* block, int32_t width, int32_t height) {
  // The old block is freed before the new one is stored, so the block passed in must not be the
  // current buffer.
  DeleteNewRGBA();
  auto& s = S();
  s.newRGBAWidth = width;
  s.newRGBAHeight = height;
  s.NewRGBA = block;
}

platform::imaging::BlockAllocator NewRGBAAllocator() {
  // Allocation and release are handed out as a pair because DeleteNewRGBA later frees an adopted
  // block with FreeBlock.
  return {&core::x_NewCharUndoReduce, &core::FreeBlock};
}

int32_t GetNewRGBAWidth() { return S().newRGBAWidth; }
int32_t GetNewRGBAHeight() { return S().newRGBAHeight; }

int32_t IsNewRGBA32Transparent() {
  const size_t n = Pixels();
  const uint8_t* p = S().NewRGBA;
  // Stops at the first alpha other than 255; with no image the loop is skipped and the answer is
  // 0.
  for (size_t i = 0; i < n; ++i)
    if (p[i * 4 + 3] != 255) return 1;
  return 0;
}

void GetNewRGBA32(uint8_t* dst) {
  const size_t n = Pixels();
  if (dst != nullptr && n > 0) std::memcpy(dst, S().NewRGBA, n * 4);
}

void GetNewRGBA24(uint8_t* dst) {
  const size_t n = Pixels();
  if (dst == nullptr) return;
  const uint8_t* p = S().NewRGBA;
  for (size_t i = 0; i < n; ++i) {
    dst[i * 3] = p[i * 4];
    dst[i * 3 + 1] = p[i * 4 + 1];
    dst[i * 3 + 2] = p[i * 4 + 2];
  }
}

void GetNewBGR24(uint8_t* dst, int32_t dstStride) {
  if (dst == nullptr || Pixels() == 0) return;
  const auto& s = S();
  for (int32_t y = 0; y < s.newRGBAHeight; ++y) {
    const uint8_t* p = s.NewRGBA + size_t(y) * size_t(s.newRGBAWidth) * 4;
    // The stride is in bytes and the offset is signed 64-bit, so padded rows work (5 pixels are 15
    // bytes, perhaps 16 apart), with the padding left unwritten.
    uint8_t* d = dst + int64_t(y) * dstStride;
    for (int32_t x = 0; x < s.newRGBAWidth; ++x, p += 4, d += 3) {
      d[0] = p[2];
      d[1] = p[1];
      d[2] = p[0];
    }
  }
}

int32_t SetInNewRGBA() {
  const auto& s = S();
  if (Pixels() == 0) return 0;
  core::LoadRGBA32Into(s.NewRGBA, s.newRGBAWidth * 4, Engine().core.currentLayerIndex, 0, 0,
                       s.newRGBAWidth, s.newRGBAHeight);
  return 1;
}

void GetResizedNewRGBA24(uint8_t* dst, int32_t width, int32_t height) {
  namespace img = crv::platform::imaging;
  const auto& s = S();
  if (dst == nullptr || Pixels() == 0 || !img::SizeAllowed(width, height)) Fail();
  // The size test covers source and target alike: 4 x 100 scaled to 50 x 50 takes the bicubic
  // filter.
  const bool tiny = s.newRGBAWidth < 5 || s.newRGBAHeight < 5 || width < 5 || height < 5;
  std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(width) * size_t(height) * 4]);
  if (!img::ResizeRGBA32(s.NewRGBA, s.newRGBAWidth, s.newRGBAHeight, int64_t(s.newRGBAWidth) * 4,
                         out.get(), width, height, int64_t(width) * 4,
                         tiny ? img::kResampleBicubic : img::kResampleLanczos3))
    Fail();
  // The resize runs on four channels in a scratch block, and dst is written only once it has
  // succeeded.
  core::RGBAToRGB(dst, width, height, out.get());
}

}  // namespace crv::interchange
