// Image brushes: one source picture (ImageBrush), its copy sized to the tip,
// a turned RGBA32 copy of that, and a strip of animation frames. The sized or
// turned picture is copied into the current blend buffer, and a dab with
// imageBrushMode paints it, its alpha shaping the coverage.
//
// Sides are refused outside 1..maxBrushSize before anything is allocated;
// percents are clamped to 0..100 and 8-bit colour values to 0..255. Copies
// into a blend buffer are clipped to the buffer's side (maxBrushSize follows
// the page, the image brushes do not). Functions that allocate throw
// std::bad_alloc when memory runs out, leaving the state they found.
#pragma once

#include <cstdint>

namespace crv::brush {

// Replaces ImageBrush with a width x height RGBA32 picture (rows packed),
// each byte widened to 16 bits as v << 8. False, and nothing changed, for
// null pixels or a side outside 1..maxBrushSize.
bool LoadImageBrushFromRGBA32(const uint8_t* pixels, int32_t width, int32_t height);
// Makes a width x height RGBA32 picture the frame strip: frames are
// height x height squares side by side, width / height of them. ImageBrush
// becomes a cleared height x height image. False, and nothing changed, for
// null pixels, a height outside 1..maxBrushSize or a width below the height.
bool LoadImageBrushStripFromRGBA32(const uint8_t* pixels, int32_t width, int32_t height);

// File forms of the two loads (any readable image file); unreadable files
// and refused sizes change nothing.
void LoadImageBrush(const char* path);
void LoadImageBrushArray(const char* path);

// Copies frame trunc(stripFrames * position) of the strip into ImageBrush;
// positions below 0 or NaN take the first frame, 1 and above the last.
void CopyFromImageBrushArray(float position);

// ImageBrush := tipSize x tipSize of the colour (each value * 257), opaque.
void FillImageBrush(int32_t red, int32_t green, int32_t blue);
// Every pixel's colour := (red, green, blue) * 257, alpha kept; without an
// image brush a tipSize square of opaque white is made first.
void ColorImageBrush(int32_t red, int32_t green, int32_t blue);
// ImageBrush := the top-left tipSize x tipSize of the current blend buffer.
void CopyToImageBrush();

// sizedImageBrush := ImageBrush resampled to tipSize x tipSize (area average
// when shrinking, Lanczos3 otherwise; copied when both sides already match).
void SizeImageBrush();
// Sizes, then blends the sized picture into the current blend buffer.
void CopyFromImageBrush(int32_t percent);
// rotatedImageBrush32 := the sized picture turned anticlockwise by degrees.
void RotateImageBrush(int32_t degrees);
// Blends the turned picture into the current blend buffer.
void CopyFromImageBrushRotate(int32_t percent);

// Writes ImageBrush as an 8-bit RGBA PNG at 2834 pixels per metre. Nothing
// is written without an image brush; the file is replaced only once the new
// one is complete.
void SaveImageBrush(const char* path);

// Frees every image-brush image and the strip.
void FreeImageBrushes();

}  // namespace crv::brush
