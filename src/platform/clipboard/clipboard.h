// The system clipboard for images. On a desktop it is the X11 CLIPBOARD
// selection, owned by a thread of our own on a private connection; where no
// display can be opened, an in-process clipboard stands in so copies and
// pastes still pair up inside one process.
//
// The engine's pixels keep its own alpha convention (an opaque image travels
// with alpha 0) on a private target meant for engines like this one; other
// programs are offered a PNG with the image's true alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/imaging/file_image.h"

namespace crv::platform::clipboard {

// How pixels that were read had travelled.
enum class Carrier {
  kEngine,  // the private target (or the in-process clipboard): the engine's own pixels
  kPng,     // image/png from another program: true alpha
  kBmp,     // image/bmp from another program: a bitmap, alpha 0 may mean opaque
};

// Bounds on a read from another program.
struct ReadLimits {
  int64_t maxBytes = int64_t(1) << 30;  // a whole transfer
  int32_t stepMs = 2000;                // each wait for the owner
  int32_t totalMs = 10000;              // the whole read
};

// Places an RGBA32 image (4 bytes per pixel) on the clipboard. `opaqueForOthers`:
// the PNG offered to other programs has alpha 255 everywhere (the engine's
// pixels carry alpha 0 for an opaque image). False when the clipboard could not
// be taken; the image is then dropped.
bool PutImage(imaging::Image&& pixels, bool opaqueForOthers);

// Reads the clipboard's image as RGBA32 through the hardened readers. False
// when it holds no image, the owner does not answer in time, the data exceeds
// the limits or does not decode; nothing is allocated for the image then.
bool GetImage(imaging::Image& out, Carrier& carrier, const ReadLimits& limits = {});

// True when the last call found a display (the X11 clipboard served it).
bool LastCallUsedDisplay();

// ---- Backends (used by the dispatch above; exposed for tests) ------------------

// The in-process clipboard.
bool PutInProcess(imaging::Image&& pixels);
bool GetInProcess(imaging::Image& out);

// The X11 clipboard on the display named (null: the environment's display).
// Each returns false with `noDisplay` set when no connection can be opened.
bool PutX11(const char* displayName, imaging::Image&& pixels, bool opaqueForOthers,
            bool& noDisplay);
bool GetX11(const char* displayName, imaging::Image& out, Carrier& carrier,
            const ReadLimits& limits, bool& noDisplay);
// Stops the owner thread and gives up the selection (tests; unload).
void ReleaseX11();

// The private target's bytes: "CRVRGBA1", width and height (LE32), then the
// pixels. ParseEngineImage checks the sizes before allocating.
void EncodeEngineImage(const imaging::Image& image, uint8_t* out);
int64_t EngineImageBytes(const imaging::Image& image);
bool ParseEngineImage(const uint8_t* data, size_t size, imaging::Image& out);
// PNG bytes of an RGBA32 image (the fast writer); alpha forced to 255 when
// `opaque`. False on failure.
bool EncodePng(const uint8_t* rgba, int32_t width, int32_t height, bool opaque,
               std::vector<uint8_t>& out);

}  // namespace crv::platform::clipboard
