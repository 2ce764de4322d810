/*
 * Keeps one table of coder names and derives two things from it: the policy text that opens those
 * coders for reading, and the lookup from a file name's extension to a coder. A name added to the
 * table therefore reaches both, and a hint never names a coder the policy leaves out.
 */
#include "platform/magick/coders.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace crv::platform::magick {
namespace {

// Raster formats only, plus WMF, which libwmf draws without outside references.
constexpr const char* kReadableCoders[] = {
    "PNG",  "PNG8",  "PNG24", "PNG32", "PNG48", "PNG64", "PNG00", "JPEG", "JPG",  "JPE",  "PJPEG",
    "GIF",  "GIF87", "BMP",   "BMP2",  "BMP3",  "DIB",   "ICO",   "CUR",  "TIFF", "TIF",  "TIFF64",
    "PTIF", "TGA",   "ICB",   "VDA",   "VST",   "PCX",   "DCX",   "PSD",  "PSB",  "PNM",  "PPM",
    "PGM",  "PBM",   "PAM",   "PFM",   "WEBP",  "SGI",   "SUN",   "RAS",  "DDS",  "DXT1", "DXT5",
    "HDR",  "EXR",   "JP2",   "J2K",   "J2C",   "JPC",   "JPX",   "JNG",  "MNG",  "XCF",  "DPX",
    "CIN",  "FITS",  "FTS",   "PICT",  "PCT",   "WBMP",  "PALM",  "VIFF", "XBM",  "XPM",  "DCR",
    "DNG",  "CR2",   "CRW",   "NEF",   "NRW",   "ORF",   "RAF",   "RW2",  "RWL",  "ARW",  "SR2",
    "SRF",  "PEF",   "MRW",   "X3F",   "3FR",   "ERF",   "KDC",   "MEF",  "MOS",  "WMF",  "WMZ"};

// The longest coder name above; longer extensions name none.
constexpr size_t kMaxCoderName = 6;

}  // namespace

const std::string& ReadPolicy() {
  // The deny-all rule must come first, since the last matching rule decides; the braces form one
  // pattern that matches each listed name.
  static const std::string policy = [] {
    std::string list;
    for (const char* coder : kReadableCoders) list += std::string(list.empty() ? "" : ",") + coder;
    return "<policymap>"
           "<policy domain=\"coder\" rights=\"none\" pattern=\"*\"/>"
           "<policy domain=\"coder\" rights=\"read\" pattern=\"{" +
           list + "}\"/></policymap>";
  }();
  return policy;
}

const char* CoderForFileName(const char* fileName) {
  if (fileName == nullptr) return nullptr;
  std::string_view name(fileName);
  // The directory is cut off first, so "pics.png/readme" has no extension and gives null.
  const size_t slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return nullptr;
  const std::string_view ext = name.substr(dot + 1);
  // Refusing longer extensions keeps the copy within upper and leaves its last zero in place for
  // strcmp.
  if (ext.empty() || ext.size() > kMaxCoderName) return nullptr;
  char upper[kMaxCoderName + 1] = {};
  for (size_t i = 0; i < ext.size(); ++i)
    upper[i] = char(std::toupper(static_cast<unsigned char>(ext[i])));
  // The result points into the table, so it outlives fileName.
  for (const char* coder : kReadableCoders)
    if (std::strcmp(coder, upper) == 0) return coder;
  return nullptr;
}

}  // namespace crv::platform::magick
