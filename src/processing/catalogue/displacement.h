// The bump-map displacement: a page-sized image's grey (77 R + 150 G + 29 B)
// >> 8 used as a height map whose slope pushes the pixels of the source
// buffer (see BumpMap), edges transparent, into the destination, which is
// un-premultiplied and written. The callers have refreshed and premultiplied
// the source.
#pragma once

#include <cstdint>

namespace crv::processing::catalogue {

// CRV_IPLDisplacementBumpRGBA: the strength is multiplied by 5. Nothing
// without both 32-bit buffers or the bump image.
void DisplacementBumpRGBA(const uint8_t* bump, double strength, int32_t rgb);

// CRV_IPLDisplacementBumpISLFile: the bump image is the script file's render
// laid as tiles over a zeroed page canvas (with tileRandom's low byte 1 the
// tiles start at a random offset from the engine's generator), made opaque;
// the strength is used as given. A script that does not render writes
// nothing.
void DisplacementBumpISLFile(const char* path, double strength, int32_t tileRandom, int32_t rgb);

}  // namespace crv::processing::catalogue
