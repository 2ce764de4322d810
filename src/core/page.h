// The page lifecycle: sizing, allocating and freeing every page buffer.
#pragma once

#include <cstdint>

#include "core/core_state.h"

namespace crv::core {

void CreateImage(void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize);
void NewSize(void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize);
void DeleteImage();

// Builds or reuses a cached random table (see RandArrayByte).
void MakeRandArrayByte(RandArrayByte& table, int32_t modulus, int32_t length);
void SetRandomSeed(int32_t seed);
void SetStartDir(const char* path);
float Floor(float x);

}  // namespace crv::core
