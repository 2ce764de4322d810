// The recording record: the open AVI and GIF writers with the movie sizes
// captured when they were created, the AVI codec setting, and the list of
// images waiting to become a PDF.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/movie/avi_writer.h"
#include "platform/movie/gif_animation.h"

namespace crv::interchange {

struct PdfSettings {
  int32_t dpi = 96;
  bool deleteImagesOnConvert = false;
  int32_t border[4] = {0, 0, 0, 0};  // left, top, right, bottom in points
  uint8_t borderColour[3] = {255, 255, 255};
  bool slideShow = false;
  int32_t transitionStyle = 0;    // libharu's transition numbering
  int32_t transitionSeconds = 0;  // length of the transition
  int32_t displaySeconds = 0;     // time each page stays up
};

struct RecordingState {
  std::unique_ptr<platform::movie::AviWriter> avi;
  int32_t aviWidth = 0, aviHeight = 0;  // the page size at CRV_CreateAVI
  platform::movie::AviCodec aviCodec = platform::movie::AviCodec::kMjpeg;
  int32_t aviQuality = 90;
  // The size at which a RIFF segment ends (lowered by tests to reach OpenDML).
  uint64_t aviSegmentLimit = uint64_t(1) << 30;

  std::unique_ptr<platform::movie::GifAnimation> gif;
  int32_t gifWidth = 0, gifHeight = 0;  // the page size at CRV_CreateGIF
  int32_t gifDelay = 0;                 // hundredths of a second
  uint8_t gifPalette[1024] = {};        // 256 entries of B, G, R, reserved

  std::vector<std::string> pdfImages;
  PdfSettings pdf;
};

}  // namespace crv::interchange
