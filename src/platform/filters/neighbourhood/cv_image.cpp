/*
 * Carries out the steps behind Masked: a single selected channel is pulled into its own plane,
 * filtered and merged back, while for several the whole image is filtered and the unselected bytes
 * are then put back from src.
 */
#include "platform/filters/neighbourhood/cv_image.h"

#include <cstring>
#include <vector>

#include "platform/imaging/channels.h"
#include "platform/imaging/remap.h"

namespace crv::platform::filters::detail {

void MatchThreads() { imaging::MatchOpenCvThreads(); }

void Copy(const ConstImage& src, const Image& dst) {
  std::memcpy(dst.data, src.data, size_t(Bytes(src)));
}

void RestoreUnselected(const ConstImage& src, const Image& dst, uint32_t mask) {
  const int64_t n = int64_t(src.width) * src.height;
  const int32_t c = src.channels;
  // With four channels and mask 3, bytes 2 and 3 of each pixel come from src.
  for (int64_t i = 0; i < n; ++i)
    for (int32_t k = 0; k < c; ++k)
      if ((mask & (1u << k)) == 0) dst.data[i * c + k] = src.data[i * c + k];
}

void RunOnPlane(const ConstImage& src, const Image& dst, int32_t channel,
                void (*op)(const cv::Mat&, cv::Mat&, const void*), const void* ctx) {
  const int64_t n = int64_t(src.width) * src.height;
  cv::Mat in(src.height, src.width, CV_8UC1), out(src.height, src.width, CV_8UC1);
  imaging::SplitChannel(src.data, n, src.channels, channel, in.data);
  op(in, out, ctx);
  // Gives dst the unselected channels, since planes holds only the filtered one.
  if (dst.data != src.data) Copy(src, dst);
  const uint8_t* planes[4] = {};
  planes[channel] = out.data;
  imaging::CombineChannels(dst.data, n, dst.channels, planes);
}

}  // namespace crv::platform::filters::detail
