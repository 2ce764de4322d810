// JPEG frames in memory through libjpeg-turbo, one compressor kept for the
// whole movie: baseline, 4:2:0 chroma, the given quality.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace crv::platform::movie {

class MjpegEncoder {
 public:
  explicit MjpegEncoder(int32_t quality);
  ~MjpegEncoder();
  MjpegEncoder(const MjpegEncoder&) = delete;
  MjpegEncoder& operator=(const MjpegEncoder&) = delete;

  // Encodes packed RGB24 rows top to bottom into out (replaced); false on
  // any library error.
  bool Encode(const uint8_t* rgb, int32_t width, int32_t height, std::vector<uint8_t>& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace crv::platform::movie
