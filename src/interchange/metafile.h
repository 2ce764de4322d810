// Metafiles (WMF, EMF) rendered into RGB24 at a given size on a background.
#pragma once

#include <cstdint>

#include "platform/imaging/file_image.h"

namespace crv::interchange {

// The background metafiles are rendered on: the brush colour's 8-bit values.
void MetafileBackground(uint8_t bg[3]);
// EMF with our renderer, WMF through the wand; false when it cannot be drawn.
bool RenderMetafileFile(const char* fileName, const platform::imaging::Source& src, int32_t width,
                        int32_t height, const uint8_t bg[3], platform::imaging::Image& out);

}  // namespace crv::interchange
