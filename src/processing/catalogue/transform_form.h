// The coordinate-transform step of the distortion recipes and the form most
// of them share: one inverse map run from the source buffer into the
// destination on the remap frame.
#pragma once

#include <cstdint>

#include "platform/imaging/remap.h"
#include "processing/catalogue/filter_call.h"

namespace crv::processing::catalogue {

// How the transform treats positions outside the page.
enum class TransformEdge : uint8_t {
  kClamp = 0,  // the nearest edge pixel
  kFill = 2,   // transparent, with the call's colour once written
};

// src into dst (page-sized RGBA32, premultiplied): positions outside are
// sampled as transparent, so no colour bleeds in at the edges, and with kFill
// every pixel left fully transparent takes the colour rgb (alpha 0). False
// when the frame cannot run.
bool TransformProcess(const uint8_t* src, uint8_t* dst, const platform::imaging::InverseRowMap& map,
                      TransformEdge edge, int32_t rgb);

// Refresh; premultiply the source; the transform into the destination;
// un-premultiply it and write it through the selection.
void TransformForm(const FilterCall& call, const platform::imaging::InverseRowMap& map,
                   TransformEdge edge = TransformEdge::kFill);

}  // namespace crv::processing::catalogue
