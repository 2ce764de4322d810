// Where an image goes on its PDF page: the image at the document's
// resolution inside the borders, the page the image plus the borders, and
// an image too large for a viewer's page scaled down to fit.
#pragma once

#include <cstdint>

#include "interchange/recording_state.h"
#include "platform/document/pdf_document.h"

namespace crv::interchange {

platform::document::PdfPage LayoutPdfPage(int32_t widthPx, int32_t heightPx, const PdfSettings& s);

}  // namespace crv::interchange
