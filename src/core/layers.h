// The 272-slot layer table and the paint layer.
#pragma once

#include <cstdint>

#include "core/layer_slot.h"

namespace crv::core {

// The slot at index, or null outside 0..271.
LayerSlot* Slot(int32_t index);
// The slot when it holds pixels of the current page size, else null.
LayerSlot* PageSlot(int32_t index);
// The current layer when it holds pixels of the current page size, else null.
LayerSlot* CurrentPageLayer();
// The paint layer when it holds pixels of the current page size, else null.
LayerSlot* PaintPageLayer();

bool CreateLayer(int32_t index, int32_t width, int32_t height);
void DeleteLayer(int32_t index);
void SwapLayers(int32_t a, int32_t b);
void SetLayer(int32_t index);
int32_t GetLayerCount();
void SetLayerOptions(int32_t index, int32_t visible, int32_t alphaLocked, int32_t opacityPercent,
                     const char* modeName);
void SetAlphaLayerOpacity(int32_t percent);
void RecomputeTopLayerIndex();

void GetLayerData(void* dst, int32_t index);
void SetLayerData(const void* src, int32_t index);
void CopyLayerData(int32_t from, int32_t to);

int32_t IsLayerTransparent(int32_t index);
int32_t IsSingleColor(int32_t index);
struct Extents {
  int32_t left, top, right, bottom;
};
// False for an empty slot (outputs not to be written).
bool FindDataExtentsLayer(int32_t index, Extents& out);
bool FindDataExtentsLayerEX(int32_t index, Extents& out);

int32_t CreatePaintLayer(int32_t opacityPercent, int32_t strengthPercent, const char* modeName);
void ClearPaintLayer();
void ClearPaintLayer_old();
void DeletePaintLayer();
void SetPaintLayerExtents(int32_t left, int32_t top, int32_t right, int32_t bottom);
void SwapPaintLayer(int32_t index);
void ResetPaintLayerExtents();

// Opacity percent to 0..256 and strength percent to 0..255, truncated.
uint16_t OpacityFromPercent(int32_t percent);
uint16_t StrengthFromPercent(int32_t percent);

}  // namespace crv::core
