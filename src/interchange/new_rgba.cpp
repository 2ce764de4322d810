#include "interchange/new_rgba.h"

#include <cstring>

#include "core/alloc.h"
#include "core/engine_state.h"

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
  DeleteNewRGBA();
  auto& s = S();
  s.newRGBAWidth = width;
  s.newRGBAHeight = height;
  if (width <= 0 || height <= 0) return false;
  s.NewRGBA = core::x_NewCharUndoReduce(int64_t(width) * int64_t(height) * 4);
  return s.NewRGBA != nullptr;
}

void DeleteNewRGBA() {
  auto& s = S();
  core::FreeBlock(s.NewRGBA);
  s.NewRGBA = nullptr;
}

int32_t GetNewRGBAWidth() { return S().newRGBAWidth; }
int32_t GetNewRGBAHeight() { return S().newRGBAHeight; }

int32_t IsNewRGBA32Transparent() {
  const size_t n = Pixels();
  const uint8_t* p = S().NewRGBA;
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
    uint8_t* d = dst + int64_t(y) * dstStride;
    for (int32_t x = 0; x < s.newRGBAWidth; ++x, p += 4, d += 3) {
      d[0] = p[2];
      d[1] = p[1];
      d[2] = p[0];
    }
  }
}

}  // namespace crv::interchange
