// Movie recording (AVI, animated GIF) and PDF export.
#include "interchange/recording.h"

#include "corvane.h"
#include "exports/guard.h"

using namespace crv;
using crv::exports::Guard;

extern "C" {

int64_t CRV_CreateAVI(const char* fileName, int32_t periodMs) {
  return Guard("CreateAVI Excpt", int64_t(0),
               [&] { return interchange::CreateAVI(fileName, periodMs); });
}

void CRV_WriteAVI(const char* bitmapFileName) {
  Guard("WriteAVI Excpt", [&] { interchange::WriteAVI(bitmapFileName); });
}

void CRV_WriteAVI_RGB24(const uint8_t* pixels, int32_t width, int32_t height) {
  Guard("WriteAVI_RGB24 Excpt", [&] { interchange::WriteAVI_RGB24(pixels, width, height); });
}

int32_t CRV_CloseAVI(void) {
  return Guard("CloseAVI Excpt", int32_t(0), [] { return interchange::CloseAVI(); });
}

int32_t CRV_SetAVICodec(int32_t codec, int32_t quality) {
  return Guard("SetAVICodec Excpt", int32_t(0),
               [&] { return interchange::SetAVICodec(codec, quality); });
}

int32_t CRV_CreateGIF(const char* fileName, int32_t delayMs, const uint8_t* palette) {
  return Guard("CreateGIF Excpt", int32_t(0),
               [&] { return interchange::CreateGIF(fileName, delayMs, palette); });
}

void CRV_WriteGIF_RGB24(const uint8_t* pixels, int32_t width, int32_t height) {
  Guard("WriteGIF_RGB24 Excpt", [&] { interchange::WriteGIF_RGB24(pixels, width, height); });
}

int32_t CRV_CloseGIF(void) {
  return Guard("CloseGIF Excpt", int32_t(0), [] { return interchange::CloseGIF(); });
}

void CRV_I2PDF_Reset(void) {
  Guard("I2PDF_Reset Excpt", [] { interchange::I2PDF_Reset(); });
}

void CRV_I2PDF_AddImage(const char* imageFileName) {
  Guard("I2PDF_AddImage Excpt", [&] { interchange::I2PDF_AddImage(imageFileName); });
}

void CRV_I2PDF_MakePDF(const char* pdfFileName) {
  Guard("I2PDF_MakePDF Excpt", [&] { interchange::I2PDF_MakePDF(pdfFileName); });
}

void CRV_I2PDF_MakePDFSlideshow(const char* pdfFileName) {
  Guard("I2PDF_MakePDFSlideshow Excpt", [&] { interchange::I2PDF_MakePDFSlideshow(pdfFileName); });
}

}  // extern "C"
