/*
 * Builds a PDF in memory through libharu, one page for each image, and copies the finished bytes
 * out. The error handler stores a failure in the shared state, and Ok() reads it there, so one
 * failure blocks the later steps. Only a refused JPEG and the end-of-stream report are cleared
 * again.
 */
#include "platform/document/pdf_document.h"

#include <hpdf.h>

namespace crv::platform::document {

namespace {

void OnError(HPDF_STATUS error, HPDF_STATUS, void* user) {
  auto* first = static_cast<HPDF_STATUS*>(user);
  // Keeps the first code, so errors that follow from it do not replace it.
  if (*first == HPDF_OK) *first = error;
}

}  // namespace

struct PdfDocument::State {
  HPDF_STATUS error = HPDF_OK;
  HPDF_Doc pdf = nullptr;
};

PdfDocument::PdfDocument() : state_(std::make_unique<State>()) {
  // The handler holds this address as long as the document lives, so State must stay at a fixed
  // place on the heap and outlive HPDF_Free.
  state_->pdf = HPDF_New(OnError, &state_->error);
  // Raw pixels are deflated; JPEG data keeps its own DCT coding.
  if (state_->pdf) HPDF_SetCompressionMode(state_->pdf, HPDF_COMP_IMAGE);
}

PdfDocument::~PdfDocument() {
  if (state_->pdf) HPDF_Free(state_->pdf);
}

bool PdfDocument::Ok() const { return state_->pdf != nullptr && state_->error == HPDF_OK; }

void PdfDocument::SetFullScreen() {
  if (Ok()) HPDF_SetPageMode(state_->pdf, HPDF_PAGE_MODE_FULL_SCREEN);
}

namespace {

// True means only that a page was added. Failures of the drawing calls land in the recorded error,
// so callers also test Ok(). The fill comes before the image, which would otherwise be covered.
bool DrawPage(HPDF_Doc pdf, HPDF_Image image, const PdfPage& p) {
  HPDF_Page page = HPDF_AddPage(pdf);
  if (!page) return false;
  HPDF_Page_SetWidth(page, HPDF_REAL(p.width));
  HPDF_Page_SetHeight(page, HPDF_REAL(p.height));
  HPDF_Page_SetRGBFill(page, p.background[0] / 255.0f, p.background[1] / 255.0f,
                       p.background[2] / 255.0f);
  HPDF_Page_Rectangle(page, 0, 0, HPDF_REAL(p.width), HPDF_REAL(p.height));
  HPDF_Page_Fill(page);
  HPDF_Page_DrawImage(page, image, HPDF_REAL(p.imageX), HPDF_REAL(p.imageY),
                      HPDF_REAL(p.imageWidth), HPDF_REAL(p.imageHeight));
  if (p.slideShow)
    HPDF_Page_SetSlideShow(page, HPDF_TransitionStyle(p.transitionStyle),
                           HPDF_REAL(p.displaySeconds), HPDF_REAL(p.transitionSeconds));
  return true;
}

}  // namespace

bool PdfDocument::AddJpegPage(const uint8_t* data, size_t size, const PdfPage& page) {
  // HPDF_UINT has 32 bits; a larger size would be silently shortened by the cast below.
  if (!Ok() || size > 0xFFFFFFFFu) return false;
  HPDF_Image image = HPDF_LoadJpegImageFromMem(state_->pdf, data, HPDF_UINT(size));
  if (!image || state_->error != HPDF_OK) {
    // A refused JPEG leaves the document as it was.
    HPDF_ResetError(state_->pdf);
    // The handler's copy is separate from libharu's own error, so both are reset; otherwise Ok()
    // would stay false.
    state_->error = HPDF_OK;
    return false;
  }
  return DrawPage(state_->pdf, image, page) && Ok();
}

bool PdfDocument::AddRgbPage(const uint8_t* rgb, int32_t width, int32_t height,
                             const PdfPage& page) {
  if (!Ok() || !rgb || width < 1 || height < 1) return false;
  HPDF_Image image = HPDF_LoadRawImageFromMem(state_->pdf, rgb, HPDF_UINT(width), HPDF_UINT(height),
                                              HPDF_CS_DEVICE_RGB, 8);
  return image && DrawPage(state_->pdf, image, page) && Ok();
}

bool PdfDocument::Serialize(std::vector<uint8_t>& out) {
  if (!Ok() || HPDF_SaveToStream(state_->pdf) != HPDF_OK) return false;
  out.resize(HPDF_GetStreamSize(state_->pdf));
  size_t at = 0;
  while (at < out.size()) {
    // On entry n is the room offered, at most 1 GiB, and on return the bytes read: 2.5 GiB takes
    // reads of 1, 1 and 0.5.
    HPDF_UINT32 n = HPDF_UINT32(out.size() - at > (1u << 30) ? (1u << 30) : out.size() - at);
    const HPDF_STATUS st = HPDF_ReadFromStream(state_->pdf, out.data() + at, &n);
    // Counted before the status is examined, because the read that meets the end can still deliver
    // bytes.
    at += n;
    if (st == HPDF_STREAM_EOF) break;
    if (st != HPDF_OK || n == 0) return false;
  }
  out.resize(at);
  // Reaching the end is reported through the handler as well; it is no failure.
  if (state_->error == HPDF_STREAM_EOF) {
    HPDF_ResetError(state_->pdf);
    state_->error = HPDF_OK;
  }
  return Ok() && !out.empty();
}

}  // namespace crv::platform::document
