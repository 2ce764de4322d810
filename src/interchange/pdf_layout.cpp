/*
 * Converts pixel dimensions to points, fits the image between the borders and carries the
 * background and slideshow settings over to the page.
 */
#include "interchange/pdf_layout.h"

#include <algorithm>

namespace crv::interchange {

namespace doc = crv::platform::document;

doc::PdfPage LayoutPdfPage(int32_t widthPx, int32_t heightPx, const PdfSettings& s) {
  // Zero or negative dpi falls back to 72; at 96, 960 pixels become 720 points.
  const double dpi = s.dpi > 0 ? s.dpi : 72;
  const double left = std::max(0, s.border[0]), top = std::max(0, s.border[1]);
  const double right = std::max(0, s.border[2]), bottom = std::max(0, s.border[3]);
  double w = widthPx * 72.0 / dpi, h = heightPx * 72.0 / dpi;
  // Scale only as far as the page limit asks; borders keep their size.
  const double roomW = doc::kMaxPageSide - left - right, roomH = doc::kMaxPageSide - top - bottom;
  // One factor for both axes keeps the proportions; the 1.0 prevents enlargement.
  const double scale = std::min({1.0, roomW / w, roomH / h});
  w *= scale;
  h *= scale;
  doc::PdfPage p;
  p.width = std::clamp(w + left + right, doc::kMinPageSide, doc::kMaxPageSide);
  p.height = std::clamp(h + top + bottom, doc::kMinPageSide, doc::kMaxPageSide);
  p.imageX = left;
  // Measured from the page bottom, so height added by the minimum clamp falls below the image.
  p.imageY = p.height - top - h;
  p.imageWidth = w;
  p.imageHeight = h;
  std::copy(s.borderColour, s.borderColour + 3, p.background);
  p.slideShow = s.slideShow;
  p.transitionStyle = s.transitionStyle;
  p.transitionSeconds = s.transitionSeconds;
  p.displaySeconds = s.displaySeconds;
  return p;
}

}  // namespace crv::interchange
