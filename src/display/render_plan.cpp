#include "display/render_plan.h"

#include <algorithm>
#include <cmath>

namespace crv::display {
namespace {

bool PageSized(const core::LayerSlot& s, int32_t pageWidth, int32_t pageHeight) {
  return s.pixels != nullptr && s.width == pageWidth && s.height == pageHeight;
}

// Last output index along one axis in the reduction mode:
// trunc(start + size / F - 1), clamped to start + view - 1; start - 1 means none.
int64_t ReducedLast(int32_t start, int32_t size, float scale, int32_t view) {
  const int64_t limit = int64_t(start) + view - 1;
  const float last = float(start) + float(size) / scale - 1.0f;
  if (std::isnan(last)) return int64_t(start) - 1;
  if (double(last) >= double(limit)) return limit;
  if (double(last) <= double(start) - 1.0) return int64_t(start) - 1;
  return int64_t(std::trunc(last));
}

int64_t OneToOneLast(int32_t start, int32_t size, int32_t view) {
  return std::min(int64_t(start) + size - 1, int64_t(start) + view - 1);
}

int64_t EnlargedLast(int32_t start, int32_t size, int32_t zoom, int32_t view) {
  return std::min(int64_t(start) + int64_t(zoom) * size - 1, int64_t(start) + view - 1);
}

// Page positions of a reduced axis: a float accumulator gains F per output
// step and hands its whole part to the position (so step c shows about
// start + floor(c * F)). Positions stay on the page whatever the rounding.
std::vector<int32_t> ReducedPositions(int32_t start, int32_t count, float scale, int32_t page) {
  std::vector<int32_t> positions(static_cast<size_t>(count));
  float accumulator = 0.0f;
  int32_t position = start;
  for (int32_t i = 0; i < count; ++i) {
    positions[size_t(i)] = std::min(position, page - 1);
    accumulator += scale;
    const float step = std::trunc(accumulator);
    if (step >= 1.0f) {
      position = step >= float(page) ? page : std::min<int32_t>(page, position + int32_t(step));
      accumulator -= step;
    }
  }
  return positions;
}

std::vector<int32_t> Consecutive(int32_t start, int32_t count) {
  std::vector<int32_t> positions(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) positions[size_t(i)] = start + i;
  return positions;
}

}  // namespace

CompositeList BuildCompositeList(const core::LayerSlot* slots, const uint16_t* currentPixels,
                                 const core::LayerSlot* paint, int32_t pageWidth,
                                 int32_t pageHeight) {
  CompositeList list;
  for (int32_t i = core::BASE_LAYER; i < core::kLayerSlots; ++i) {
    const core::LayerSlot& s = slots[i];
    // Slots of another size (between a page resize and their re-creation) are skipped.
    if (PageSized(s, pageWidth, pageHeight) && s.visible != 0 &&
        s.mergeMode != kTextureSourceMode) {
      if (i == core::BASE_LAYER) list.bottomOpaque = true;
      list.entries[list.count++] = {s.pixels, s.mergeMode, s.opacity, s.alphaLocked};
    }
    // The stroke shows on the current layer, or on the nearest listed one below.
    if (paint != nullptr && s.pixels != nullptr && s.pixels == currentPixels)
      list.paintIndex = list.count - 1;
  }
  return list;
}

ScaleMode ChooseScaleMode(int32_t scaleInt, float scaleFloat) {
  if (scaleFloat == float(scaleInt)) return ScaleMode::kOneToOne;
  if (scaleFloat > float(scaleInt)) return ScaleMode::kReduce;
  return ScaleMode::kEnlarge;
}

Area ClampArea(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pageWidth, int32_t pageHeight) {
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (int64_t(x) + w > pageWidth) w = pageWidth - x;
  if (int64_t(y) + h > pageHeight) h = pageHeight - y;
  return {x, y, w, h};
}

OutputMap MapOutput(const Area& area, int32_t scaleInt, float scaleFloat, int32_t viewWidth,
                    int32_t viewHeight, int32_t pageWidth, int32_t pageHeight) {
  OutputMap map;
  map.mode = ChooseScaleMode(scaleInt, scaleFloat);
  if (area.w <= 0 || area.h <= 0) return map;
  int64_t lastCol = 0, lastRow = 0;
  switch (map.mode) {
    case ScaleMode::kOneToOne:
      lastCol = OneToOneLast(area.x, area.w, viewWidth);
      lastRow = OneToOneLast(area.y, area.h, viewHeight);
      break;
    case ScaleMode::kReduce:
      lastCol = ReducedLast(area.x, area.w, scaleFloat, viewWidth);
      lastRow = ReducedLast(area.y, area.h, scaleFloat, viewHeight);
      break;
    case ScaleMode::kEnlarge:
      if (scaleInt <= 0) return map;
      lastCol = EnlargedLast(area.x, area.w, scaleInt, viewWidth);
      lastRow = EnlargedLast(area.y, area.h, scaleInt, viewHeight);
      break;
  }
  if (lastCol < area.x || lastRow < area.y) return map;
  map.cols = int32_t(lastCol - area.x + 1);
  map.rows = int32_t(lastRow - area.y + 1);

  switch (map.mode) {
    case ScaleMode::kOneToOne:
      map.srcCol = Consecutive(area.x, map.cols);
      map.srcRow = Consecutive(area.y, map.rows);
      map.maskRow = map.srcRow;
      break;
    case ScaleMode::kReduce:
      map.srcCol = ReducedPositions(area.x, map.cols, scaleFloat, pageWidth);
      map.srcRow = ReducedPositions(area.y, map.rows, scaleFloat, pageHeight);
      // The mask row is taken directly: trunc(y + r * F).
      map.maskRow.resize(size_t(map.rows));
      for (int32_t r = 0; r < map.rows; ++r) {
        const float row = std::trunc(float(area.y) + float(r) * scaleFloat);
        map.maskRow[size_t(r)] = row >= float(pageHeight - 1) ? pageHeight - 1 : int32_t(row);
      }
      break;
    case ScaleMode::kEnlarge: {
      map.colRepeat = map.rowRepeat = scaleInt;
      // Every page pixel is composited once and shown as a zoom x zoom block.
      map.srcCol = Consecutive(area.x, int32_t((int64_t(map.cols) + scaleInt - 1) / scaleInt));
      map.srcRow = Consecutive(area.y, int32_t((int64_t(map.rows) + scaleInt - 1) / scaleInt));
      map.maskRow.resize(size_t(map.rows));
      for (int32_t r = 0; r < map.rows; ++r) map.maskRow[size_t(r)] = area.y + r / scaleInt;
      break;
    }
  }
  return map;
}

}  // namespace crv::display
