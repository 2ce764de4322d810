// What one render call composites and where each output pixel comes from:
// the composite list of visible layers and the mapping of output columns and
// rows to page pixels for the three scale modes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/layer_slot.h"

namespace crv::display {

constexpr int32_t kLayerMaskMode = 52;
constexpr int32_t kTextureSourceMode = 29;

struct ListEntry {
  const uint16_t* pixels;
  int32_t mergeMode;
  uint16_t opacity;
  uint8_t alphaLocked;
};

// Visible layers bottom to top (slots 1..271, never the tracing slot, never a
// texture source). The stroke in progress folds into entry paintIndex.
struct CompositeList {
  ListEntry entries[core::kLayerSlots];
  int32_t count = 0;
  bool bottomOpaque = false;  // slot 1 is entry 0 and renders opaque
  int32_t paintIndex = -1;
};

// paint: the paint layer when it holds pixels, else null.
CompositeList BuildCompositeList(const core::LayerSlot* slots, const uint16_t* currentPixels,
                                 const core::LayerSlot* paint, int32_t pageWidth,
                                 int32_t pageHeight);

enum class ScaleMode { kOneToOne, kReduce, kEnlarge };

ScaleMode ChooseScaleMode(int32_t scaleInt, float scaleFloat);

// The requested area after clamping to the page (w or h may end up <= 0).
struct Area {
  int32_t x, y, w, h;
};
Area ClampArea(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pageWidth, int32_t pageHeight);

// Output geometry. Composited pixel s of a row is page column srcCol[s] and
// fills output columns s * colRepeat .. s * colRepeat + colRepeat - 1;
// composited row g is page row srcRow[g] and fills rowRepeat output rows. The
// mask row of output row r is maskRow[r].
struct OutputMap {
  ScaleMode mode = ScaleMode::kOneToOne;
  int32_t cols = 0;
  int32_t rows = 0;
  int32_t colRepeat = 1;
  int32_t rowRepeat = 1;
  std::vector<int32_t> srcCol;
  std::vector<int32_t> srcRow;
  std::vector<int32_t> maskRow;
};

OutputMap MapOutput(const Area& area, int32_t scaleInt, float scaleFloat, int32_t viewWidth,
                    int32_t viewHeight, int32_t pageWidth, int32_t pageHeight);

}  // namespace crv::display
