// Reading files through the wand. The host's file name never reaches
// ImageMagick's name parser (prefixes such as "msl:" or "fd:0" would pick a
// coder or a stream): we open the file and hand over the stream, and only the
// raster coders of an in-process allow-list may decode it. An extension that
// names one of those coders is passed as the stream's format, for the formats
// that carry no signature; content with a signature is still read as itself.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/magick/magick.h"

namespace crv::platform::magick {

// Receives the decoded size and returns width * height * 4 bytes to fill, or
// null to give up.
using PixelTarget = std::function<uint8_t*(int32_t width, int32_t height)>;

// The first image of the file as packed 8-bit RGBA. Sides above 32768 or more
// than 2^28 pixels are refused before decoding.
Status ReadFileRGBA32(const char* fileName, const PixelTarget& target) noexcept;

// A WMF file drawn on the background and resized to width x height, as RGB24.
Status RenderWmfRGB24(const char* fileName, int32_t width, int32_t height, const uint8_t bg[3],
                      uint8_t* dst) noexcept;

}  // namespace crv::platform::magick
