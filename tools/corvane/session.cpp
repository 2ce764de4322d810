/*
 * Wraps the engine's page, layers and file access in one object whose lifetime brackets the
 * engine's own. The constructor starts the engine with a 1x1 page, and callers then set the page
 * size before creating layers, because CreateLayer takes its size from the stored width and
 * height. Images come in through Read as packed RGBA rows and enter a layer through PutImage. Save
 * picks a writer by extension, going either straight from the engine's page or through Composite,
 * and reports failures as exceptions.
 */
#include "session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cli.h"
#include "corvane.h"

namespace cli {
namespace {

// Maps a user's extension to the engine's name for it and to the way Save writes it. Two spellings
// can share a writer, as ".jpeg" and ".jpg" do.
struct OutputFormat {
  const char* extension;   // as the user writes it
  const char* engineName;  // the extension the engine's writers take
  enum { kPageRGBA, kPageRGB, kPixelsRGB } route;
};

// Page savers stream composited rows; the other formats go through host pixels.
constexpr OutputFormat kOutputs[] = {
    {".png", ".png", OutputFormat::kPageRGBA},  {".tga", ".tga", OutputFormat::kPageRGBA},
    {".tif", ".tif", OutputFormat::kPageRGBA},  {".tiff", ".tif", OutputFormat::kPageRGBA},
    {".bmp", ".bmp", OutputFormat::kPageRGB},   {".jpg", ".jpg", OutputFormat::kPageRGB},
    {".jpeg", ".jpg", OutputFormat::kPageRGB},  {".gif", ".gif", OutputFormat::kPixelsRGB},
    {".pcx", ".pcx", OutputFormat::kPixelsRGB}, {".psd", ".psd", OutputFormat::kPixelsRGB},
    {".emf", ".emf", OutputFormat::kPixelsRGB},
};

// The comparison is exact, so callers lower the case first. The result points into the static
// table and needs no release.
const OutputFormat* FindOutput(const std::string& ext) {
  for (const OutputFormat& f : kOutputs)
    if (ext == f.extension) return &f;
  return nullptr;
}

bool FileHasBytes(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

}  // namespace

bool IsWritableExtension(const std::string& ext) { return FindOutput(ext) != nullptr; }

std::string WritableExtensions() {
  std::string s;
  for (const OutputFormat& f : kOutputs) s += std::string(s.empty() ? "" : " ") + f.extension;
  return s;
}

Session::Session() {
  CRV_IPLInit(0);
  // The page starts at 1x1 as a placeholder, since the real size is known only once options or
  // images have been read.
  CRV_CreateImage(nullptr, 1, 1, kMaxBrush, 0);
  width_ = height_ = 1;
}

Session::~Session() {
  // Teardown mirrors the constructor: the image goes before the engine shuts down.
  CRV_DeleteImage();
  CRV_IPLExit();
}

void Session::SetPageSize(int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width > kMaxPageSide || height > kMaxPageSide)
    throw Failure("page size " + std::to_string(width) + "x" + std::to_string(height) +
                  " is outside 1x1 .. 10000x10000");
  // The bounds are checked before this call, so a refused size leaves both the engine's page and
  // the stored size as they were.
  CRV_NewSize(nullptr, width, height, kMaxBrush, 0);
  width_ = width;
  height_ = height;
}

Image Session::Read(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw Failure("cannot open " + path + ": no such file");
  // The import route is tried only when the direct reader fails.
  if (!CRV_ReadFromFile(path.c_str()) && !CRV_ImportFromFile(path.c_str()))
    FailWithEngineError("cannot read " + path + " as an image");
  Image image;
  image.width = CRV_GetNewRGBAWidth();
  image.height = CRV_GetNewRGBAHeight();
  if (image.width <= 0 || image.height <= 0) {
    // The pixels just read are held by the engine until released, so they are dropped on this
    // early exit too.
    CRV_DeleteNewRGBA();
    throw Failure(path + " holds no pixels");
  }
  // Widening to size_t first keeps the product from overflowing 32-bit arithmetic on large images.
  image.rgba.resize(size_t(image.width) * image.height * 4);
  CRV_GetNewRGBA32(image.rgba.data());
  CRV_DeleteNewRGBA();
  return image;
}

void Session::CreateLayer(int32_t index, const char* mode, int32_t opacityPercent) {
  if (CRV_CreateLayer(index, width_, height_) != 1)
    FailWithEngineError("cannot create layer " + std::to_string(index));
  CRV_SetLayerOptions(index, 1, 0, opacityPercent, mode);
}

void Session::PutImage(int32_t layer, const Image& image, int32_t x, int32_t y) {
  CRV_LoadRGBA32Layer(image.rgba.data(), image.width * 4, layer, x, y, image.width, image.height,
                      0);
}

void Session::LoadAsPage(const Image& image) {
  if (image.width > kMaxPageSide || image.height > kMaxPageSide)
    throw Failure("image " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                  " is larger than the 10000x10000 page bound");
  // The order matters: the layer takes the page's size, and the image needs an existing layer to
  // go into.
  SetPageSize(image.width, image.height);
  CreateLayer(1);
  PutImage(1, image);
  CRV_SetLayer(1);
}

void Session::AdoptLayerSize(int32_t width, int32_t height) {
  // The geometry operations recreate the layers; the page follows them.
  CRV_NewSize(nullptr, width, height, kMaxBrush, 0);
  width_ = width;
  height_ = height;
  CRV_SetLayer(1);
}

Image Session::Composite() {
  Image out;
  out.width = width_;
  out.height = height_;
  // The engine composites into four 16-bit channels per pixel, hence the row stride of width * 8
  // bytes below. A 10000x10000 page needs 800,000,000 bytes here and half as many for the 8-bit
  // result.
  std::vector<uint16_t> page(size_t(width_) * height_ * 4);
  CRV_Merge(page.data());
  out.rgba.resize(size_t(width_) * height_ * 4);
  CRV_GetRGBA32FromRGBA64(out.rgba.data(), width_ * 4, width_, height_, page.data(), width_ * 8);
  return out;
}

void Session::Save(const std::string& path, int32_t dpi) {
  const OutputFormat* f = FindOutput(LowerExtension(path));
  if (f == nullptr)
    throw UsageError("cannot write '" + LowerExtension(path) +
                     "' files (known: " + WritableExtensions() + ")");
  // An old file at this path would pass the FileHasBytes test at the end and hide a failed write,
  // so it is removed first.
  std::remove(path.c_str());
  if (f->route == OutputFormat::kPageRGBA) {
    CRV_SavePageToFileRGB32(path.c_str(), f->engineName, dpi);
  } else if (f->route == OutputFormat::kPageRGB) {
    CRV_SavePageToFileRGB24(path.c_str(), f->engineName, dpi);
  } else {
    Image c = Composite();
    // These formats take three bytes per pixel, so the loop copies R, G and B and leaves out
    // alpha.
    std::vector<uint8_t> rgb(size_t(c.width) * c.height * 3);
    for (size_t i = 0, n = size_t(c.width) * c.height; i < n; ++i)
      std::memcpy(&rgb[i * 3], &c.rgba[i * 4], 3);
    if (!CRV_WriteToFileRGB24(rgb.data(), c.width, c.height, path.c_str(), f->engineName, dpi))
      FailWithEngineError("cannot write " + path);
  }
  // The page savers report nothing: the file itself is the answer.
  if (!FileHasBytes(path)) FailWithEngineError("cannot write " + path);
}

}  // namespace cli
