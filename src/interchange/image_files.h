// Image files for the host: readers into NewRGBA or host buffers, writers of
// host pixels, resolution and PNG size queries, renaming. Every failure throws
// FileFailure (new_rgba.h) for the export's guard.
#pragma once

#include <cstdint>

#include "platform/imaging/file_image.h"

namespace crv::interchange {

// A file decoded as CRV_ReadFromFile reads it (metafiles at the page size),
// into a block of the given allocator.
platform::imaging::Image DecodeFile(const char* fileName, int32_t channels,
                                    platform::imaging::BlockAllocator allocator = {});

void ReadFromFile(const char* fileName);
// Any format the wand reads (CRV_ReadFromFileRAW, CRV_ImportFromFile).
void ReadFromFileRAW(const char* fileName);
void ReadFromFileRAW_OLD(const char* fileName, bool embedded);
void ReadFromFileRGB24(uint8_t* dst, int32_t width, int32_t height, const char* fileName);
void ReadFromFileRGBA32(uint8_t* dst, int32_t width, int32_t height, const char* fileName);

void WriteToFileRGB24(const uint8_t* pixels, int32_t width, int32_t height, const char* fileName,
                      const char* extension, int32_t dpi);
void WriteToFileRGBA32(const uint8_t* pixels, int32_t width, int32_t height, const char* fileName,
                       const char* extension, int32_t dpi);

// Composites the page row by row into a line writer; nothing when the row
// buffers cannot be had.
void SavePageToFileRGB24(const char* fileName, const char* extension, int32_t dpi);
void SavePageToFileRGB32(const char* fileName, const char* extension, int32_t dpi);

void MakeThumbnail(const char* sourceFile, const char* destFile, int32_t size);
void MakeWebPic(const char* sourceFile, const char* destFile, int32_t maxWidth, int32_t maxHeight);

int32_t GetDPIFromFile(const char* fileName);
// Snaps a resolution to the values hosts offer; anything else becomes 72.
int32_t SnapDPI(int32_t dpi);
void GetPNGSize(const char* fileName, int32_t& width, int32_t& height);
void RenameFile(const char* oldName, const char* newName);

// Dots per inch to dots per metre: trunc(dpi * 39.3700787); 0 for dpi <= 0.
int32_t DotsPerMetre(int32_t dpi);
// Case-insensitive comparison of an extension (dot included); false for null.
bool IsExtension(const char* extension, const char* expected);

}  // namespace crv::interchange
