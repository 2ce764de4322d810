// The engine core's record: page geometry, layer table, errors, random tables.
#pragma once

#include <cstdint>

#include "core/alloc.h"
#include "core/errors.h"
#include "core/layer_slot.h"
#include "core/row_pool.h"

namespace crv::core {

// A cached table of random bytes (fields in this order).
struct RandArrayByte {
  uint8_t* data = nullptr;
  int32_t modulus = 0;
  int32_t seed = 0;
  int32_t length = 0;
};

constexpr int32_t kRandTableLength = 1000000;

struct CoreState {
  // Page geometry.
  void* hostWindow = nullptr;
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
  int32_t pageRowStride = 0;  // pageWidth * 4, 16-bit units
  int32_t maxBrushSize = 0;
  int32_t brushRowStride = 0;  // maxBrushSize * 4

  // Layer table.
  LayerSlot layers[kLayerSlots];
  LayerSlot paintLayer;
  int32_t currentLayerIndex = 0;
  LayerSlot* currentLayer = nullptr;
  int32_t topLayerIndex = 1;
  uint16_t alphaLayerOpacity = 65535;
  LayerSlot* traceSource = nullptr;

  // Process-wide values that survive page changes.
  char lastError[kLastErrorSize] = {};
  char startDir[kStartDirSize] = {};
  int32_t randomSeed = 0;
  uint8_t displayChanged = 0;
  RandArrayByte table255;
  RandArrayByte table254;

  // Services.
  RowPool pool;
  AllocFailHook allocFailHook;
};

}  // namespace crv::core
