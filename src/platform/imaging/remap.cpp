#include "platform/imaging/remap.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/engine_state.h"
#include "core/row_pool.h"

namespace crv::platform::imaging {
namespace {

constexpr int32_t kBandRows = 16;

int BorderOf(RemapEdge edge) {
  switch (edge) {
    case RemapEdge::kClamp:
      return cv::BORDER_REPLICATE;
    case RemapEdge::kWrap:
      return cv::BORDER_WRAP;
    case RemapEdge::kFill:
      break;
  }
  return cv::BORDER_CONSTANT;
}

}  // namespace

void MatchOpenCvThreads() {
  const int32_t n = Engine().core.pool.ThreadCount();
  if (cv::getNumThreads() != n) cv::setNumThreads(n);
}

bool RemapRGBA32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                 const InverseRowMap& map, RemapEdge edge, const uint8_t fill[4]) {
  if (src == nullptr || dst == nullptr || !map || width <= 0 || height <= 0) return false;
  // One band's remap is serial inside OpenCV: the engine's pool spreads the bands.
  cv::setNumThreads(1);
  const cv::Mat in(height, width, CV_8UC4, const_cast<uint8_t*>(src));
  const cv::Scalar border(fill[0], fill[1], fill[2], fill[3]);
  core::ParallelRows(height, kBandRows, [&](int32_t begin, int32_t end) {
    // Rows begin..end-1 of dst only. The maps live in per-thread scratch
    // reused from band to band: a fresh band-sized allocation would be
    // mapped and faulted in anew every time.
    thread_local std::vector<float> scratch;
    const size_t cells = size_t(end - begin) * size_t(width);
    if (scratch.size() < 2 * cells) scratch.resize(2 * cells);
    cv::Mat mapX(end - begin, width, CV_32FC1, scratch.data());
    cv::Mat mapY(end - begin, width, CV_32FC1, scratch.data() + cells);
    for (int32_t y = begin; y < end; ++y)
      map(y, mapX.ptr<float>(y - begin), mapY.ptr<float>(y - begin));
    cv::Mat out(end - begin, width, CV_8UC4, dst + int64_t(begin) * width * 4);
    cv::remap(in, out, mapX, mapY, cv::INTER_LINEAR, BorderOf(edge), border);
  });
  MatchOpenCvThreads();
  return true;
}

}  // namespace crv::platform::imaging
