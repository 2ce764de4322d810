// The shared frame of the neighbourhood filters: OpenCV views of the packed
// images, argument checks, the thread setting, and the channel-mask rule (an
// operation runs on the selected bytes only; the others are copied).
#pragma once

#include <opencv2/core.hpp>

#include "platform/filters/neighbourhood/neighbourhood.h"

namespace crv::platform::filters::detail {

inline bool Valid(const ConstImage& i) {
  return i.data != nullptr && i.width > 0 && i.height > 0 &&
         (i.channels == 1 || i.channels == 3 || i.channels == 4);
}
inline bool Same(const ConstImage& a, const Image& b) {
  return Valid(a) && b.data != nullptr && a.width == b.width && a.height == b.height &&
         a.channels == b.channels;
}
inline cv::Mat View(const ConstImage& i) {
  return cv::Mat(i.height, i.width, CV_8UC(i.channels), const_cast<uint8_t*>(i.data));
}
inline cv::Mat View(const Image& i) {
  return cv::Mat(i.height, i.width, CV_8UC(i.channels), i.data);
}
inline int64_t Bytes(const ConstImage& i) { return int64_t(i.width) * i.height * i.channels; }

// The mask restricted to the image's bytes.
inline uint32_t PixelMask(const ConstImage& i, uint32_t mask) {
  return mask & ((1u << i.channels) - 1u);
}

// OpenCV's thread count set to the engine's pool size.
void MatchThreads();

// dst := src.
void Copy(const ConstImage& src, const Image& dst);

// Runs op(in, out) on the selected bytes of src into dst: on the whole image
// when every byte is selected, on one plane when one is, else on the whole
// image followed by a copy of the unselected bytes. op writes every byte of out.
template <class Op>
void Masked(const ConstImage& src, const Image& dst, uint32_t mask, Op op);

void RestoreUnselected(const ConstImage& src, const Image& dst, uint32_t mask);
void RunOnPlane(const ConstImage& src, const Image& dst, int32_t channel,
                void (*op)(const cv::Mat&, cv::Mat&, const void*), const void* ctx);

template <class Op>
void Masked(const ConstImage& src, const Image& dst, uint32_t mask, Op op) {
  const uint32_t m = PixelMask(src, mask);
  const uint32_t all = (1u << src.channels) - 1u;
  if (m == 0) return Copy(src, dst);
  if (m != all && (m & (m - 1)) == 0) {
    const auto thunk = [](const cv::Mat& in, cv::Mat& out, const void* c) {
      (*static_cast<const Op*>(c))(in, out);
    };
    return RunOnPlane(src, dst, __builtin_ctz(m), thunk, &op);
  }
  cv::Mat out = View(dst);
  op(View(src), out);
  if (m != all) RestoreUnselected(src, dst, m);
}

}  // namespace crv::platform::filters::detail
