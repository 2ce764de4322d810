// Image files to a PDF: one page per image in the order added. JPEG files
// that pass a header check are embedded unchanged; every other file (and a
// JPEG the document library refuses) goes through the engine's readers and
// is flattened on white. The added files are deleted only when asked and
// only after the PDF was written and closed.
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/engine_state.h"
#include "core/errors.h"
#include "interchange/image_files.h"
#include "interchange/new_rgba.h"
#include "interchange/pdf_layout.h"
#include "interchange/recording.h"
#include "platform/document/pdf_document.h"
#include "platform/imaging/file_bytes.h"
#include "platform/imaging/file_image.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;
namespace doc = crv::platform::document;

namespace {

// The slideshow settings: transition style 9 (libharu's "box in"), a one
// second transition and four seconds per page.
constexpr int32_t kSlideStyle = 9, kSlideTransition = 1, kSlideDisplay = 4;

// Straight-alpha RGBA over white, to packed RGB.
std::vector<uint8_t> FlattenOnWhite(const img::Image& rgba) {
  const size_t n = size_t(rgba.width) * size_t(rgba.height);
  std::vector<uint8_t> rgb(n * 3);
  const uint8_t* p = rgba.pixels.get();
  for (size_t i = 0; i < n; ++i, p += 4)
    for (int c = 0; c < 3; ++c)
      rgb[i * 3 + c] = uint8_t((p[c] * p[3] + 255 * (255 - p[3]) + 127) / 255);
  return rgb;
}

// A JPEG whose header libjpeg-turbo accepts and that PDF readers' DCT filter
// takes as it is: 8-bit Huffman-coded grey or colour. CMYK (often stored
// inverted), arithmetic-coded and 12-bit files are decoded instead.
bool PassThroughJpeg(const img::Source& src, img::Header& h) {
  return src.type == img::kTypeJpeg && img::ReadHeader(src, h) &&
         (h.components == 1 || h.components == 3) && !h.arithmetic && h.precision == 8;
}

bool AddPage(doc::PdfDocument& pdf, const std::string& file, const PdfSettings& s) {
  img::Source src;
  if (!img::OpenSource(file.c_str(), src)) return false;
  img::Header h;
  if (PassThroughJpeg(src, h) &&
      pdf.AddJpegPage(src.data.data(), src.data.size(), LayoutPdfPage(h.width, h.height, s)))
    return true;
  src = img::Source{};
  img::Image rgba;
  try {
    rgba = DecodeFile(file.c_str(), 4);
  } catch (const FileFailure&) {
    return false;
  }
  const std::vector<uint8_t> rgb = FlattenOnWhite(rgba);
  return pdf.AddRgbPage(rgb.data(), rgba.width, rgba.height,
                        LayoutPdfPage(rgba.width, rgba.height, s));
}

bool IsRegularFile(const char* fileName) {
  struct stat st {};
  return lstat(fileName, &st) == 0 && S_ISREG(st.st_mode);
}

// Writes the file; a regular file opened but not completed is removed again
// (a device or a link named as the destination is never removed).
bool WriteWhole(const char* fileName, const std::vector<uint8_t>& bytes) {
  img::FileOut out(fileName);
  if (!out.Open()) return false;
  out.Put(bytes.data(), bytes.size());
  if (out.Close()) return true;
  if (IsRegularFile(fileName)) unlink(fileName);
  return false;
}

// Deletes the regular files among the added ones (never a link or a device).
void DeleteAddedFiles(const std::vector<std::string>& files) {
  for (const auto& f : files)
    if (IsRegularFile(f.c_str())) unlink(f.c_str());
}

// Builds and writes the document; a false result has recorded its text.
bool MakePdf(const char* pdfFileName, const std::vector<std::string>& files, const PdfSettings& s) {
  if (!pdfFileName) return core::SetLastError("I2PDF_MakePDF: no file name"), false;
  if (files.empty()) return core::SetLastError("I2PDF_MakePDF: no images were added"), false;
  doc::PdfDocument pdf;
  if (s.slideShow) pdf.SetFullScreen();
  for (const auto& f : files)
    if (!AddPage(pdf, f, s))
      return core::SetLastError("I2PDF_MakePDF: an image cannot be read"), false;
  std::vector<uint8_t> bytes;
  if (!pdf.Serialize(bytes))
    return core::SetLastError("I2PDF_MakePDF: the document cannot be built"), false;
  if (!WriteWhole(pdfFileName, bytes))
    return core::SetLastError("I2PDF_MakePDF: cannot write the file"), false;
  return true;
}

}  // namespace

void I2PDF_Reset() {
  auto& rec = Engine().interchange.recording;
  rec.pdfImages.clear();
  rec.pdf = PdfSettings{};
}

void I2PDF_AddImage(const char* imageFileName) {
  if (imageFileName) Engine().interchange.recording.pdfImages.emplace_back(imageFileName);
}

void I2PDF_MakePDF(const char* pdfFileName) {
  auto& rec = Engine().interchange.recording;
  PdfSettings& s = rec.pdf;
  s.dpi = 96;
  s.deleteImagesOnConvert = true;
  for (int32_t& b : s.border) b = 20;
  for (uint8_t& c : s.borderColour) c = 196;
  if (MakePdf(pdfFileName, rec.pdfImages, s) && s.deleteImagesOnConvert)
    DeleteAddedFiles(rec.pdfImages);
  I2PDF_Reset();
}

void I2PDF_MakePDFSlideshow(const char* pdfFileName) {
  PdfSettings& s = Engine().interchange.recording.pdf;
  s.slideShow = true;
  s.transitionStyle = kSlideStyle;
  s.transitionSeconds = kSlideTransition;
  s.displaySeconds = kSlideDisplay;
  I2PDF_MakePDF(pdfFileName);
}

}  // namespace crv::interchange
