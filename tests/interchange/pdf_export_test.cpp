// PDF export: the page geometry by hand, the file walked by the test's own
// reader (pages, boxes, transitions, JPEG bytes embedded unchanged) and read
// by poppler and qpdf; the added files deleted only after success.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>

#include <cstddef>
#include <cstdio>

#include "corvane.h"
#include "interchange/pdf_layout.h"
#include "support/magick_files.h"
#include "support/pdf_walker.h"

namespace {

using crv::test::PdfWalk;
using crv::test::ReadAll;
using crv::test::Shell;
using crv::test::TempDir;

// lstat looks at the name itself and does not follow a link, so a symbolic link counts as present
// even when its target is gone. The deletion checks need this to tell a removed link from a
// removed target.
bool Exists(const std::string& f) {
  struct stat st {};
  return lstat(f.c_str(), &st) == 0;
}

TEST(PdfExport, LayoutAtTheResolutionWithBordersAndThePageLimit) {
  crv::interchange::PdfSettings s;
  s.dpi = 96;
  for (int& b : s.border) b = 20;
  struct Case {
    int w, h;
    double pageW, pageH, imageW, imageH;
  } cases[] = {
      {50, 30, 77.5, 62.5, 37.5, 22.5},  // px * 72 / 96 + 2 * 20
      {1, 1, 40.75, 40.75, 0.75, 0.75},
      // 20000 px = 15000 pt: scaled by 14360 / 15000 to fill the 14400 pt page.
      {20000, 100, 14400, 40 + 75 * 14360.0 / 15000, 14360, 75 * 14360.0 / 15000},
      {300, 40000, 40 + 225 * 14360.0 / 30000, 14400, 225 * 14360.0 / 30000, 14360},
  };
  // In the two oversized cases the limit holds for the page with its borders, so the longer image
  // side may fill 14400 - 2 * 20 = 14360 pt and the other side shrinks by the same factor: 300 px
  // is 225 pt, and 225 * 14360 / 30000 gives about 107.7 pt.
  for (const auto& c : cases) {
    const auto p = crv::interchange::LayoutPdfPage(c.w, c.h, s);
    EXPECT_NEAR(p.width, c.pageW, 1e-9) << c.w << "x" << c.h;
    EXPECT_NEAR(p.height, c.pageH, 1e-9) << c.w << "x" << c.h;
    EXPECT_NEAR(p.imageWidth, c.imageW, 1e-9);
    EXPECT_NEAR(p.imageHeight, c.imageH, 1e-9);
    EXPECT_DOUBLE_EQ(p.imageX, 20);
    EXPECT_NEAR(p.imageY, 20, 1e-9);  // the top border is 20 as well
  }
}

// Four flat quadrants, so rendered pixels away from the edges are exact.
std::vector<uint8_t> Quadrants(int w, int h) {
  // Index 0 is top left, 1 top right, 2 bottom left and 3 bottom right. With an odd size the extra
  // row or column goes to the lower or right half, as the division rounds down.
  static const uint8_t colours[4][3] = {
      {200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {240, 220, 40}};
  std::vector<uint8_t> px(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        px[(size_t(y) * w + x) * 3 + c] = colours[(y >= h / 2) * 2 + (x >= w / 2)][c];
  return px;
}

struct Images {
  std::string jpeg, png, progressive, cmyk, arithmetic;
};

// An arithmetic-coded JPEG, which PDF's DCT filter does not take.
void WriteArithmeticJpeg(const std::string& file, const std::vector<uint8_t>& rgb, int w, int h) {
  jpeg_compress_struct c{};
  jpeg_error_mgr e{};
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  FILE* f = std::fopen(file.c_str(), "wb");
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space and overwrite the quality and the entropy coding, so
  // this call has to stand after the colour space and before jpeg_set_quality and arith_code.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  c.arith_code = TRUE;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = const_cast<uint8_t*>(&rgb[size_t(c.next_scanline) * w * 3]);
    jpeg_write_scanlines(&c, &r, 1);
  }
  // Finishing flushes the last buffered bytes to f, so the file may be closed only after it.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

Images MakeImages(const TempDir& dir, int w, int h) {
  const auto px = Quadrants(w, h);
  // Aggregate initialisation goes by the order of the members in Images, so the two lists must
  // change together.
  Images m{dir / "a.jpg", dir / "b.png", dir / "c.jpg", dir / "d.jpg", dir / "e.jpg"};
  WriteArithmeticJpeg(m.arithmetic, px, w, h);
  EXPECT_EQ(CRV_WriteToFileRGB24(px.data(), w, h, m.jpeg.c_str(), ".jpg", 96), 1);
  EXPECT_EQ(CRV_WriteToFileRGB24(px.data(), w, h, m.png.c_str(), ".png", 96), 1);
  // Both conversions start from the lossless PNG, so each result has been through only one lossy
  // step. The Exists check below catches a failed convert.
  Shell("convert '" + m.png + "' -interlace Plane -quality 95 '" + m.progressive + "'");
  Shell("convert '" + m.png + "' -colorspace CMYK -quality 95 '" + m.cmyk + "'");
  EXPECT_TRUE(Exists(m.progressive) && Exists(m.cmyk));
  return m;
}

// The page rendered by poppler at 96 dpi: border grey at the corner and
// each quadrant's colour at its centre.
void CheckRendering(const std::string& pdf, int page, int w, int h, const TempDir& dir,
                    int tolerance) {
  const std::string base = dir / "render";
  // -singlefile makes pdftoppm write base.png without a page number in the name, so each page
  // overwrites the files of the one before.
  Shell("pdftoppm -r 96 -f " + std::to_string(page) + " -l " + std::to_string(page) +
        " -singlefile -png '" + pdf + "' '" + base + "'");
  const std::string raw = dir / "render.rgb";
  Shell("convert '" + base + ".png' -depth 8 rgb:'" + raw + "'");
  const auto px = ReadAll(raw);
  // Raw RGB has no header, so the size has to come from the PNG. The byte count must then equal
  // width * height * 3, or the pixel offsets below would be wrong.
  std::istringstream dims(Shell("identify -format '%w %h' '" + base + ".png'"));
  int rowW = 0, rows = 0;
  dims >> rowW >> rows;
  ASSERT_EQ(px.size(), size_t(rowW) * rows * 3) << "page " << page;
  EXPECT_NEAR(rowW, (w * 0.75 + 40) * 96 / 72, 1);
  const int border = int(std::lround(20 * 96 / 72.0));  // 26.67 px
  auto at = [&](int x, int y) { return &px[(size_t(y) * rowW + x) * 3]; };
  for (int c = 0; c < 3; ++c) EXPECT_EQ(at(3, 3)[c], 196) << "page " << page;
  const auto src = Quadrants(w, h);
  for (int q = 0; q < 4; ++q) {
    // At 96 dpi one image pixel covers one rendered pixel. For 48 x 32 the sample points are x =
    // 12 or 36 and y = 8 or 24, so quadrant 0 is read at (27 + 12, 27 + 8) = (39, 35), away from
    // the colour edges, where smoothing and JPEG noise would show.
    const int x = (q % 2) * w / 2 + w / 4, y = (q / 2) * h / 2 + h / 4;
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(at(border + x, border + y)[c], src[(size_t(y) * w + x) * 3 + c], tolerance)
          << "page " << page << " quadrant " << q;
  }
}

TEST(PdfExport, PagesFromJpegPassThroughAndDecodedFiles) {
  TempDir dir("crv_pdf");
  constexpr int W = 48, H = 32;
  const Images m = MakeImages(dir, W, H);
  // The bytes must be read now, because a successful export deletes the added files.
  const auto jpegBytes = ReadAll(m.jpeg), progressiveBytes = ReadAll(m.progressive);
  const std::string pdf = dir / "out.pdf";
  CRV_SetLastError("");
  CRV_I2PDF_Reset();
  for (const auto& f : {m.jpeg, m.png, m.progressive, m.cmyk, m.arithmetic})
    CRV_I2PDF_AddImage(f.c_str());
  CRV_I2PDF_MakePDF(pdf.c_str());
  EXPECT_STREQ(CRV_GetLastError(), "");
  const PdfWalk w = crv::test::WalkPdf(ReadAll(pdf));
  ASSERT_TRUE(w.ok) << w.reason;
  ASSERT_EQ(w.pages.size(), 5u);
  std::vector<std::string> filters;
  for (int n : w.pages) {
    const std::string& d = w.Get(n)->dict;
    EXPECT_EQ(PdfWalk::Numbers(d, "/MediaBox"), (std::vector<double>{0, 0, 76, 64})) << d;
    EXPECT_EQ(d.find("/Trans"), std::string::npos);
    const size_t x = d.find("/X1 ");
    ASSERT_NE(x, std::string::npos);
    // Skips the four characters of "/X1 " and lets atoi read the object number, which stops at the
    // space in a reference such as 12 0 R.
    const crv::test::PdfObject* image = w.Get(std::atoi(d.c_str() + x + 4));
    ASSERT_NE(image, nullptr);
    filters.push_back(image->dict.find("/DCTDecode") != std::string::npos ? "dct" : "flate");
    // filters has already grown by this page, so its size is the page's number counted from 1:
    // page 1 is the plain JPEG, page 3 the progressive one.
    if (filters.size() == 1) EXPECT_EQ(image->stream, jpegBytes) << "JPEG re-encoded";
    if (filters.size() == 3) EXPECT_EQ(image->stream, progressiveBytes);
  }
  // CMYK (inverted Adobe ink) and arithmetic-coded JPEGs go through our reader.
  EXPECT_EQ(filters, (std::vector<std::string>{"dct", "flate", "dct", "flate", "flate"}));

  const std::string info = Shell("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           5"), std::string::npos) << info;
  EXPECT_NE(info.find("76 x 64 pts"), std::string::npos) << info;
  EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()), 0);
  const std::string list = Shell("pdfimages -list '" + pdf + "'");
  int jpegs = 0, images = 0;
  // The heading and the dashed rule of the listing start at the left margin, while image rows
  // start with padding, so the search finds only the rows. On a last row without a newline, find
  // returns npos and substr runs to the end.
  for (size_t at = list.find("\n   "); at != std::string::npos; at = list.find("\n   ", at + 1)) {
    const std::string row = list.substr(at, list.find('\n', at + 1) - at);
    EXPECT_NE(row.find(" 48    32 "), std::string::npos) << row;
    EXPECT_NE(row.find("  96    96 "), std::string::npos) << row;
    jpegs += row.find(" jpeg ") != std::string::npos;
    ++images;
  }
  EXPECT_EQ(images, 5);
  EXPECT_EQ(jpegs, 2);
  // Page 2 comes from the PNG and has to match exactly; the other four come from JPEG files and
  // may be off by 6 per channel.
  for (int page = 1; page <= 5; ++page) CheckRendering(pdf, page, W, H, dir, page == 2 ? 0 : 6);
  // Written and closed: the added files are gone, and the list starts afresh.
  for (const auto& f : {m.jpeg, m.png, m.progressive, m.cmyk, m.arithmetic})
    EXPECT_FALSE(Exists(f)) << f;
  const std::string again = dir / "again.pdf";
  // No CRV call has run since the last error was found empty above, so the text checked next comes
  // from making a PDF out of an empty list.
  CRV_I2PDF_MakePDF(again.c_str());
  EXPECT_STRNE(CRV_GetLastError(), "");
  EXPECT_FALSE(Exists(again));
}

TEST(PdfExport, SlideshowIsFullScreenWithTransitions) {
  TempDir dir("crv_pdf");
  const Images m = MakeImages(dir, 20, 10);
  const std::string pdf = dir / "show.pdf";
  CRV_I2PDF_Reset();
  CRV_I2PDF_AddImage(m.jpeg.c_str());
  CRV_I2PDF_AddImage(m.png.c_str());
  CRV_I2PDF_MakePDFSlideshow(pdf.c_str());
  const PdfWalk w = crv::test::WalkPdf(ReadAll(pdf));
  ASSERT_TRUE(w.ok) << w.reason;
  bool fullScreen = false;
  for (const auto& [n, o] : w.objects)
    fullScreen |= o.dict.find("/Type /Catalog") != std::string::npos &&
                  o.dict.find("/PageMode /FullScreen") != std::string::npos;
  EXPECT_TRUE(fullScreen);
  ASSERT_EQ(w.pages.size(), 2u);
  for (int n : w.pages) {
    const std::string& d = w.Get(n)->dict;
    // /Dur is how long the page stays, in seconds, and /D how long the transition takes; the space
    // in "/D 1" keeps it from matching /Dur.
    EXPECT_NE(d.find("/Dur 4"), std::string::npos) << d;
    EXPECT_NE(d.find("/D 1"), std::string::npos) << d;
    EXPECT_NE(d.find("/S /Box"), std::string::npos) << d;
    EXPECT_NE(d.find("/M /I"), std::string::npos) << d;
  }
  EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()), 0);
  // The slideshow settings end with their document.
  CRV_I2PDF_AddImage(m.progressive.c_str());
  // No CRV_I2PDF_Reset stands before this document, so finishing the slideshow alone has to clear
  // both its settings and its list. The progressive file was not part of the slideshow and is
  // still on disk.
  CRV_I2PDF_MakePDF((dir / "plain.pdf").c_str());
  const PdfWalk plain = crv::test::WalkPdf(ReadAll(dir / "plain.pdf"));
  ASSERT_TRUE(plain.ok) << plain.reason;
  ASSERT_EQ(plain.pages.size(), 1u);
  EXPECT_EQ(plain.Get(plain.pages[0])->dict.find("/Trans"), std::string::npos);
}

TEST(PdfExport, FailureKeepsEveryFileAndLinksAreNeverDeleted) {
  TempDir dir("crv_pdf");
  const Images m = MakeImages(dir, 16, 16);
  const std::string text = dir / "notes.txt";
  {
    FILE* f = std::fopen(text.c_str(), "w");
    std::fputs("not a picture", f);
    std::fclose(f);
  }
  // In the first two cases the bad entry follows a good JPEG; the third has good images but no
  // directory to write into. The cases share their files, so a deletion in one would spoil the
  // next.
  struct Case {
    std::vector<std::string> images;
    std::string pdf;
  } failures[] = {
      {{m.jpeg, text, m.png}, dir / "bad.pdf"},
      {{m.jpeg, dir / "missing.png"}, dir / "missing.pdf"},
      {{m.jpeg, m.png}, dir / "no-dir/x.pdf"},
  };
  for (const auto& c : failures) {
    CRV_SetLastError("");
    CRV_I2PDF_Reset();
    for (const auto& f : c.images) CRV_I2PDF_AddImage(f.c_str());
    CRV_I2PDF_MakePDF(c.pdf.c_str());
    EXPECT_STRNE(CRV_GetLastError(), "") << c.pdf;
    EXPECT_FALSE(Exists(c.pdf)) << c.pdf;
    for (const auto& f : {m.jpeg, m.png, text}) EXPECT_TRUE(Exists(f)) << f << " after " << c.pdf;
  }
  // A write error (a full disk) keeps the images; the device is not removed.
  CRV_SetLastError("");
  CRV_I2PDF_Reset();
  CRV_I2PDF_AddImage(m.jpeg.c_str());
  // On Linux /dev/full can be opened but writes to it fail for lack of space, so this failure
  // comes later than the one for a missing directory.
  CRV_I2PDF_MakePDF("/dev/full");
  EXPECT_STRNE(CRV_GetLastError(), "");
  EXPECT_TRUE(Exists("/dev/full"));
  EXPECT_TRUE(Exists(m.jpeg));
  // A link to an image is read through but not deleted; the regular file is.
  const std::string link = dir / "link.png";
  ASSERT_EQ(symlink(m.png.c_str(), link.c_str()), 0);
  CRV_I2PDF_Reset();
  CRV_I2PDF_AddImage(link.c_str());
  CRV_I2PDF_AddImage(m.jpeg.c_str());
  CRV_I2PDF_MakePDF((dir / "ok.pdf").c_str());
  EXPECT_EQ(crv::test::WalkPdf(ReadAll(dir / "ok.pdf")).pages.size(), 2u);
  EXPECT_TRUE(Exists(link));
  EXPECT_TRUE(Exists(m.png));
  EXPECT_FALSE(Exists(m.jpeg));
}

}  // namespace
