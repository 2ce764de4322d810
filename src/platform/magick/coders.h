// The raster coders the import may use, and the coder a file name suggests.
#pragma once

#include <string>

namespace crv::platform::magick {

// The security policy that denies every coder except the readable ones.
const std::string& ReadPolicy();

// The allowed coder named by the file name's extension (after the last dot
// of the last path component, any case), or null. The name itself never
// reaches ImageMagick: formats without a signature (TGA, WBMP, ICO, ...) are
// told their coder this way, and content with a signature still wins.
const char* CoderForFileName(const char* fileName);

}  // namespace crv::platform::magick
