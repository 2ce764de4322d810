// The image-processing record: the processing buffers and the native
// filters' shared parameter block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "processing/text_state.h"

namespace crv::processing {

struct ProcessingBuffer {
  uint8_t* pixels = nullptr;
  int64_t size = 0;  // bytes; equals the allocation whenever pixels is set
};

constexpr int32_t kWorkBuffers = 4;

// The parameters of one native filter run (one process-wide record).
struct FilterParams {
  uint8_t* src = nullptr;  // RGBA32, read when inPlace is 0
  uint8_t* dst = nullptr;  // RGBA32, always written
  int32_t width = 0, height = 0;
  int32_t rowBytes = 0;
  uint8_t inPlace = 0;                                    // 1: reads come from dst
  double k1 = 0, k2 = 0, k3 = 0, k4 = 0, k5 = 0, k6 = 0;  // sliders * 0.001
  int32_t option = 0;
  int32_t variant = 0;
  uint8_t f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0, f6 = 0;
  double cr = 0, cg = 0, cb = 0;  // colour / 255
  int32_t seed = 0;
  int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

// A plug-in the host's scan reported: its three strings.
struct PluginRecord {
  std::string first, second, third;
};

// Found plug-ins, the most recent at the back, and the text the last
// CRV_PhotoshopPluginNextName returned.
struct PluginList {
  std::vector<PluginRecord> found;
  std::string nameText;
};

// "Pattern Explorer"'s last rendered script, kept between calls: its path
// (at most kPatternPathMax bytes), its size and its RGBA32 pixels.
constexpr size_t kPatternPathMax = 1023;
struct PatternCache {
  std::string path;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // empty: no tile
};

struct ProcessingState {
  // Source and destination, 32- and 24-bit: freed with the page.
  ProcessingBuffer source32, destination32, source24, destination24;
  // Tool and work buffers live until their own free call.
  ProcessingBuffer toolSource32, toolDestination32;
  ProcessingBuffer work[kWorkBuffers];
  FilterParams filter;
  TextState text;
  PluginList plugins;
  PatternCache patternCache;
};

}  // namespace crv::processing
