// The image-processing record: the processing buffers.
#pragma once

#include <cstdint>

namespace crv::processing {

struct ProcessingBuffer {
  uint8_t* pixels = nullptr;
  int64_t size = 0;  // bytes
};

struct ProcessingState {
  // Source and destination, 32- and 24-bit.
  ProcessingBuffer source32, destination32, source24, destination24;
};

}  // namespace crv::processing
