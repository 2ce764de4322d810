// The copy of the image the moving effects read from while they write the
// image itself. One buffer is kept from call to call: a fresh page-sized
// block would be mapped and faulted in anew on every call, which costs about
// as much as the remap itself on a large page. A second caller while that
// buffer is in use, or a copy above kKeptLimit (not worth holding on to for
// the life of the process), gets a block of its own.
#include <cstring>
#include <mutex>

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
    std::memcpy(to + rowBytes * size_t(y0), bgra + rowBytes * size_t(y0),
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
