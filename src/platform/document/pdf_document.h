// A PDF of image pages through libharu: each page filled with a background
// colour and one image drawn over it, JPEG data embedded as it is (DCT) and
// other pixels as deflated RGB; optional full-screen slideshow transitions.
// libharu's errors are recorded by its handler and checked after each call:
// nothing throws or jumps through the library's C frames.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace crv::platform::document {

// Page geometry in points (1/72 inch), origin at the bottom left.
struct PdfPage {
  double width = 0, height = 0;
  double imageX = 0, imageY = 0, imageWidth = 0, imageHeight = 0;
  uint8_t background[3] = {255, 255, 255};
  bool slideShow = false;
  int32_t transitionStyle = 0;  // libharu's numbering, 0 .. kTransitionStyles - 1
  double transitionSeconds = 0, displaySeconds = 0;
};

// The largest page side PDF viewers accept, in points.
constexpr double kMaxPageSide = 14400;
constexpr double kMinPageSide = 3;
constexpr int32_t kTransitionStyles = 17;

class PdfDocument {
 public:
  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  bool Ok() const;
  void SetFullScreen();
  // A page showing a JPEG file's bytes unchanged; false (the document still
  // usable) when libharu does not accept the data.
  bool AddJpegPage(const uint8_t* data, size_t size, const PdfPage& page);
  // A page showing packed RGB24 pixels, rows top to bottom.
  bool AddRgbPage(const uint8_t* rgb, int32_t width, int32_t height, const PdfPage& page);
  // The whole document; false when any step failed.
  bool Serialize(std::vector<uint8_t>& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace crv::platform::document
