// Recording the painting as a movie (AVI, animated GIF) and turning image
// files into a PDF. Failures record a last-error text and return the
// stated failure value; nothing throws for an ordinary failure.
#pragma once

#include <cstdint>

namespace crv::interchange {

// AVI: 1 when the file was created (an open movie is finished first).
int64_t CreateAVI(const char* fileName, int32_t periodMs);
void WriteAVI(const char* bitmapFileName);
void WriteAVI_RGB24(const uint8_t* pixels, int32_t width, int32_t height);
// 1 when a movie was open and was finished without error.
int32_t CloseAVI();
// Codec of the movies created from now on: 0 uncompressed, 1 MJPEG with a
// quality of 1..100 (clamped). 0 for an unknown codec.
int32_t SetAVICodec(int32_t codec, int32_t quality);

// GIF: the delay in hundredths of a second, or 0 when the file cannot be made.
int32_t CreateGIF(const char* fileName, int32_t delayMs, const uint8_t* palette);
void WriteGIF_RGB24(const uint8_t* pixels, int32_t width, int32_t height);
int32_t CloseGIF();

// PDF from image files.
void I2PDF_Reset();
void I2PDF_AddImage(const char* imageFileName);
void I2PDF_MakePDF(const char* pdfFileName);
void I2PDF_MakePDFSlideshow(const char* pdfFileName);

}  // namespace crv::interchange
