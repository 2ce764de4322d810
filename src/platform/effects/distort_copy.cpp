// The copy of the image the moving effects read from while they write the
// image itself. One buffer is kept from call to call: a fresh page-sized
// block would be mapped and faulted in anew on every call, which costs about
// as much as the remap itself on a large page. A second caller while that
// buffer is in use, or a copy above kKeptLimit (not worth holding on to for
// the life of the process), gets a block of its own.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/row_pool.h"
#include "platform/effects/distort_kernels.h"

namespace crv::platform::effects {
namespace {

constexpr size_t kKeptLimit = size_t(256) << 20;  // an 8192 x 8192 page

struct KeptBuffer {
  std::mutex lock;
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  bool busy = false;
};

KeptBuffer& Kept() {
  static KeptBuffer kept;
  return kept;
}

// memcpy, with stores that bypass the cache where SSE2 has them: the copy
// of a large page does not fit in cache anyway, and plain stores would first
// read every line they write.
void StreamCopy(uint8_t* to, const uint8_t* from, size_t bytes) {
#if defined(__SSE2__)
  const size_t head = std::min(bytes, (16 - reinterpret_cast<uintptr_t>(to) % 16) % 16);
  std::memcpy(to, from, head);
  size_t i = head;
  for (; i + 64 <= bytes; i += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
  }
  _mm_sfence();  // the streamed lines reach memory before other threads read them
  std::memcpy(to + i, from + i, bytes - i);
#else
  std::memcpy(to, from, bytes);
#endif
}

}  // namespace

ImageCopy::ImageCopy(const uint8_t* bgra, int32_t width, int32_t height) {
  const size_t rowBytes = size_t(width) * 4, bytes = rowBytes * size_t(height);
  if (bytes <= kKeptLimit) {
    KeptBuffer& kept = Kept();
    const std::lock_guard<std::mutex> hold(kept.lock);
    if (!kept.busy) {
      if (kept.size < bytes) {
        kept.bytes.reset();
        kept.size = 0;
        kept.bytes.reset(new uint8_t[bytes]);
        kept.size = bytes;
      }
      kept.busy = true;
      kept_ = true;
      data_ = kept.bytes.get();
    }
  }
  if (!kept_) {
    own_.reset(new uint8_t[bytes]);
    data_ = own_.get();
  }
  uint8_t* const to = data_;
  core::ParallelRows(height, 64, [&](int32_t y0, int32_t y1) {
    StreamCopy(to + rowBytes * size_t(y0), bgra + rowBytes * size_t(y0),
               rowBytes * size_t(y1 - y0));
  });
}

ImageCopy::~ImageCopy() {
  if (!kept_) return;
  KeptBuffer& kept = Kept();
  const std::lock_guard<std::mutex> hold(kept.lock);
  kept.busy = false;
}

}  // namespace crv::platform::effects
