// Image files and the import buffer.
#include "core/engine_state.h"
#include "corvane.h"
#include "exports/guard.h"
#include "interchange/image_files.h"
#include "interchange/new_rgba.h"

using namespace crv;
using crv::exports::Guard;

extern "C" {

// Offers file reading, file writing and access to the imported image as plain C calls. Each export
// runs one interchange operation inside Guard, so an exception never reaches the caller but turns
// into a fixed failure value and a last error text. Where the operation itself yields nothing, the
// lambda supplies the result after it, so that line is reached just when nothing was thrown.
// Results that come from the interchange code are passed on as they are.
uint8_t CRV_ReadFromFile(const char* fileName) {
  return Guard("ReadFromFile Excpt", uint8_t(0), [&] {
    interchange::ReadFromFile(fileName);
    return uint8_t(1);
  });
}

uint8_t CRV_ReadFromFileRAW(const char* fileName) {
  // The typed zero sets Guard's return type: it is deduced from this argument, and the lambda's
  // result is converted to it.
  return Guard("ReadFromFileRAW Excpt", uint8_t(0), [&] {
    interchange::ReadFromFileRAW(fileName);
    return uint8_t(1);
  });
}

uint8_t CRV_ImportFromFile(const char* fileName) {
  // Runs the same reader with the same failure text as CRV_ReadFromFileRAW, so the two exports
  // behave alike, and a change to that reader reaches both.
  return Guard("ReadFromFileRAW Excpt", uint8_t(0), [&] {
    interchange::ReadFromFileRAW(fileName);
    return uint8_t(1);
  });
}

uint8_t CRV_ReadFromFileRAW_OLD(const char* fileName) {
  return Guard("ReadFromFileRAW_OLD Excpt", uint8_t(0), [&] {
    // The second argument is fixed to false here, so callers of this export have no say in it.
    interchange::ReadFromFileRAW_OLD(fileName, false);
    return uint8_t(1);
  });
}

// The caller owns dst and states its width and height, but no stride or capacity. The memory must
// therefore be large enough before the call for the image size it asks for.
int32_t CRV_ReadFromFileRGB24(uint8_t* dst, int32_t width, int32_t height, const char* fileName) {
  return Guard("ReadFromFileRGB24 Excpt", int32_t(0), [&] {
    interchange::ReadFromFileRGB24(dst, width, height, fileName);
    return int32_t(1);
  });
}

int32_t CRV_ReadFromFileRGBA32(uint8_t* dst, int32_t width, int32_t height, const char* fileName) {
  return Guard("ReadFromFileRGBA32 Excpt", int32_t(0), [&] {
    interchange::ReadFromFileRGBA32(dst, width, height, fileName);
    return int32_t(1);
  });
}

int32_t CRV_GetNewRGBAWidth(void) {
  // A width of 0 is also the failure value, so a caller that needs to know which it got has to
  // look at the last error.
  return Guard("GetNewRGBAWidth Excpt", int32_t(0), [] { return interchange::GetNewRGBAWidth(); });
}

int32_t CRV_GetNewRGBAHeight(void) {
  return Guard("GetNewRGBAHeight Excpt", int32_t(0),
               [] { return interchange::GetNewRGBAHeight(); });
}

int32_t CRV_IsNewRGBA32Transparent(void) {
  return Guard("IsNewRGBA32Transparent Excpt", int32_t(0),
               [] { return interchange::IsNewRGBA32Transparent(); });
}

// No size is passed with dst. The caller has to allocate it beforehand, using the size reported by
// CRV_GetNewRGBAWidth and CRV_GetNewRGBAHeight.
void CRV_GetNewRGBA32(uint8_t* dst) {
  Guard("GetNewRGBA32 Excpt", [&] { interchange::GetNewRGBA32(dst); });
}

void CRV_GetNewRGBA24(uint8_t* dst) {
  Guard("GetNewRGBA24 Excpt", [&] { interchange::GetNewRGBA24(dst); });
}

// Takes a row stride, which the two exports above do not, so rows in dst can be set apart by the
// caller's own spacing.
void CRV_GetNewBGR24(uint8_t* dst, int32_t dstStride) {
  Guard("GetNewBGR24 Excpt", [&] { interchange::GetNewBGR24(dst, dstStride); });
}

int32_t CRV_SetInNewRGBA(void) {
  return Guard("SetInNewRGBA Excpt", int32_t(0), [] { return interchange::SetInNewRGBA(); });
}

void CRV_GetResizedNewRGBA24(uint8_t* dst, int32_t width, int32_t height) {
  Guard("GetResizedNewRGB24 Excpt", [&] { interchange::GetResizedNewRGBA24(dst, width, height); });
}

int32_t CRV_DeleteNewRGBA(void) {
  return Guard("DeleteNewRGBA Excpt", int32_t(0), [] {
    // Nothing comes back from the deletion, so 1 means just that it did not throw.
    interchange::DeleteNewRGBA();
    return int32_t(1);
  });
}

// The extension is a separate argument and is not derived from fileName here; both strings go on
// unchanged.
int32_t CRV_WriteToFileRGB24(const uint8_t* pixels, int32_t width, int32_t height,
                             const char* fileName, const char* extension, int32_t dpi) {
  return Guard("WriteToFileRGB24 Excpt", int32_t(0), [&] {
    interchange::WriteToFileRGB24(pixels, width, height, fileName, extension, dpi);
    return int32_t(1);
  });
}

int32_t CRV_WriteToFileRGBA32(const uint8_t* pixels, int32_t width, int32_t height,
                              const char* fileName, const char* extension, int32_t dpi) {
  return Guard("WriteToFileRGBA32 Excpt", int32_t(0), [&] {
    interchange::WriteToFileRGBA32(pixels, width, height, fileName, extension, dpi);
    return int32_t(1);
  });
}

int32_t CRV_SavePageToFileRGB24(const char* fileName, const char* extension, int32_t dpi) {
  return Guard("CRV_SavePageToFileRGB24 Excpt", int32_t(0), [&] {
    interchange::SavePageToFileRGB24(fileName, extension, dpi);
    // The result is 0 with or without an exception, so it carries no information; a failure shows
    // in the last error.
    return int32_t(0);
  });
}

int32_t CRV_SavePageToFileRGB32(const char* fileName, const char* extension, int32_t dpi) {
  return Guard("CRV_SavePageToFileRGB32 Excpt", int32_t(0), [&] {
    interchange::SavePageToFileRGB32(fileName, extension, dpi);
    return int32_t(0);
  });
}

uint8_t CRV_MakeThumbnail(const char* sourceFile, const char* destFile, int32_t size) {
  return Guard("MakeThumbnails Excpt", uint8_t(0), [&] {
    interchange::MakeThumbnail(sourceFile, destFile, size);
    return uint8_t(0);
  });
}

uint8_t CRV_MakeWebPic(const char* sourceFile, const char* destFile, int32_t maxWidth,
                       int32_t maxHeight) {
  return Guard("MakeWebPic Excpt", uint8_t(0), [&] {
    interchange::MakeWebPic(sourceFile, destFile, maxWidth, maxHeight);
    return uint8_t(0);
  });
}

int32_t CRV_GetDPIFromFile(const char* fileName) {
  // A failure yields 72 instead of 0, so the caller still gets a usable resolution. A file that
  // really holds 72 gives the same number, and just the last error separates the cases.
  return Guard("GetDPIFromFile Excpt", int32_t(72),
               [&] { return interchange::GetDPIFromFile(fileName); });
}

int32_t CRV_GetWidthFromPNG(const char* fileName) {
  return Guard("GetWidthFromPNG Excpt", int32_t(0), [&] {
    // Both sizes come back through references, so a height variable is needed even though just the
    // width is returned. Starting from 0 keeps the result defined if the call leaves them
    // untouched.
    int32_t w = 0, h = 0;
    interchange::GetPNGSize(fileName, w, h);
    return w;
  });
}

int32_t CRV_GetHeightFromPNG(const char* fileName) {
  return Guard("GetHeightFromPNG Excpt", int32_t(0), [&] {
    int32_t w = 0, h = 0;
    // Makes its own GetPNGSize call, so asking for width and height through these two exports runs
    // it twice.
    interchange::GetPNGSize(fileName, w, h);
    return h;
  });
}

int32_t CRV_RenameFile(const char* oldName, const char* newName) {
  return Guard("RenameFile Excpt", int32_t(0), [&] {
    interchange::RenameFile(oldName, newName);
    return int32_t(1);
  });
}

}  // extern "C"
