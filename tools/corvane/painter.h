// Painting through the engine's brush: the built-in brush presets, strokes
// laid down as dabs along the pointer path, and the stroke cycle (paint layer,
// merge, undo record).
#pragma once

#include <cstdint>
#include <string>

namespace cli {

struct BrushPreset {
  const char* name;
  const char* summary;
  int32_t edgeSoftness;       // 0 hard .. 100 soft rim
  int32_t gritCellSize;       // 0 = no grit
  int32_t gritCellThreshold;  // 0..255
  int32_t gritDotThreshold;   // 0..255
  int32_t blendStrength;      // 0 = flat colour, up to 256 = all picked-up paint
  int32_t blendRemix;         // 0/1: the dab feeds the canvas back into the buffer
  int32_t rotateDegrees;      // tip rotation, 0 = none
  int32_t colorVary;          // per-dab colour variation
  bool eraser;
  bool textured;  // coverage scaled by the page texture
  bool flatTip;   // an elliptic image tip instead of the disc
};

// The documented built-in set, selected by number (SelectBrush, --brush).
const BrushPreset* FindPreset(int32_t index);
int32_t PresetCount();

class Painter {
 public:
  explicit Painter(int32_t layer);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;
  void SelectBrush(int32_t index);
  void SetSize(int32_t pixels);
  void SetOpacity(int32_t percent);
  void SetDensity(int32_t density);
  void SetColor(int32_t r, int32_t g, int32_t b);
  const BrushPreset& brush() const { return *preset_; }
  // Strokes land on this layer from the next stroke on.
  void SetLayer(int32_t layer) { layer_ = layer; }
  // With pressure sizing each dab's side follows the pen pressure (0..1);
  // without it pressure is ignored, as in paint scripts.
  void SetPressureSizing(bool on) { pressureSizing_ = on; }

  void BeginStroke(double x, double y, double pressure = 1.0);
  void StrokeTo(double x, double y, double pressure);
  void EndStroke();
  void Dab(double x, double y);
  void Line(double x0, double y0, double x1, double y1);
  int64_t dabs() const { return dabs_; }

 private:
  void ApplyTool();
  void DabAt(double x, double y, double pressure);
  const std::string& FlatTipFile();

  int32_t layer_;
  const BrushPreset* preset_;
  int32_t size_ = 24;
  int32_t opacity_ = 100;
  int32_t density_ = 100;
  int32_t r_ = 0, g_ = 0, b_ = 0;
  bool inStroke_ = false;
  bool toolDirty_ = true;
  bool pressureSizing_ = false;
  double lastPressure_ = 1.0;
  double lastX_ = 0, lastY_ = 0, carry_ = 0;
  int64_t dabs_ = 0;
  std::string tipDir_, tipFile_;
};

}  // namespace cli
