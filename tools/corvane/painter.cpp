/*
 * Turns brush settings and stroke points into dabs drawn by the engine. Setters store clamped
 * values, and those that affect the tool mark it dirty, so the engine receives them together when
 * the next stroke begins. A stroke runs from BeginStroke through StrokeTo to EndStroke, which
 * merges the paint layer for brushes that use one. The position, pressure and leftover distance
 * kept between calls make the dab spacing continuous over segments.
 */
#include "painter.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "corvane.h"

namespace cli {
namespace {

// The position in this table is the preset number that scripts select, and entry 0 is the starting
// brush, so reordering the entries changes what existing scripts draw.
constexpr BrushPreset kPresets[] = {
    {"round", "hard round disc", 0, 0, 0, 0, 0, 0, 0, 0, false, false, false},
    {"soft", "round disc with a wide soft rim", 90, 0, 0, 0, 0, 0, 0, 0, false, false, false},
    {"grit", "dry brush: grit cells break the coverage", 20, 6, 150, 170, 0, 0, 0, 8, false, false,
     false},
    {"textured", "soft disc screened by the page texture", 50, 0, 0, 0, 0, 0, 0, 0, false, true,
     false},
    {"blender", "picks up the paint under it and smears it", 60, 0, 0, 0, 200, 1, 0, 0, false,
     false, false},
    {"flat", "flat elliptic tip turned by 35 degrees", 0, 0, 0, 0, 0, 0, 35, 0, false, false, true},
    {"eraser", "soft eraser", 60, 0, 0, 0, 0, 0, 0, 0, true, false, false},
};

}  // namespace

const BrushPreset* FindPreset(int32_t index) {
  if (index < 0 || index >= PresetCount()) return nullptr;
  return &kPresets[index];
}

int32_t PresetCount() { return static_cast<int32_t>(sizeof kPresets / sizeof kPresets[0]); }

Painter::Painter(int32_t layer) : layer_(layer), preset_(&kPresets[0]) {}

// The image goes first because rmdir needs an empty directory. An open stroke is not finished
// here; callers have to call EndStroke.
Painter::~Painter() {
  if (!tipFile_.empty()) std::remove(tipFile_.c_str());
  if (!tipDir_.empty()) rmdir(tipDir_.c_str());
}

// The flat tip is an image like any a host would hand the engine: an opaque
// white ellipse, three times as wide as tall, on transparent black.
const std::string& Painter::FlatTipFile() {
  // The file is made on first use and then reused. If it cannot be created the returned name is
  // empty, the same value ApplyTool passes for a brush without a tip image.
  if (!tipFile_.empty()) return tipFile_;
  char dir[] = "/tmp/corvane-tip-XXXXXX";
  if (mkdtemp(dir) == nullptr) return tipFile_;
  tipDir_ = dir;
  constexpr int32_t kSide = 96;
  std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4, 0);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      // Adding 0.5 measures from pixel centres. The half axes are 46.08 and 15.36 pixels, which
      // gives the ratio of three and a small margin at the sides.
      double u = (x + 0.5 - kSide / 2.0) / (kSide * 0.48),
             v = (y + 0.5 - kSide / 2.0) / (kSide * 0.16);
      if (u * u + v * v <= 1.0) std::fill_n(&rgba[(size_t(y) * kSide + x) * 4], 4, uint8_t(255));
    }
  std::string path = tipDir_ + "/flat.png";
  if (CRV_WriteToFileRGBA32(rgba.data(), kSide, kSide, path.c_str(), ".png", 72)) tipFile_ = path;
  return tipFile_;
}

// An unknown index keeps the current preset.
void Painter::SelectBrush(int32_t index) {
  if (const BrushPreset* p = FindPreset(index)) preset_ = p;
  toolDirty_ = true;
}

void Painter::SetSize(int32_t pixels) {
  size_ = std::clamp(pixels, 1, 512);
  toolDirty_ = true;
}

// Needs no dirty mark, because BeginStroke passes the opacity along whenever it creates a paint
// layer.
void Painter::SetOpacity(int32_t percent) { opacity_ = std::clamp(percent, 0, 100); }

void Painter::SetDensity(int32_t density) {
  density_ = std::clamp(density, 1, 256);
  toolDirty_ = true;
}

// Sent to the engine at once, and DabAt also passes the stored colour with each dab, so a change
// does not wait for the next stroke.
void Painter::SetColor(int32_t r, int32_t g, int32_t b) {
  r_ = std::clamp(r, 0, 255);
  g_ = std::clamp(g, 0, 255);
  b_ = std::clamp(b, 0, 255);
  CRV_SetColor(r_, g_, b_);
}

void Painter::ApplyTool() {
  const BrushPreset& p = *preset_;
  CRV_SetSize(size_);
  // The pointer refers to the tipFile_ member, not to a temporary, so it is still valid in the
  // call below.
  const char* tip = p.flatTip ? FlatTipFile().c_str() : "";
  CRV_SetTool(1.0f, p.gritCellSize, p.gritCellThreshold, p.gritDotThreshold, p.edgeSoftness,
              p.colorVary, 1000, p.blendStrength, 0, p.blendRemix, 0, 0, 0, "", tip, 0);
  CRV_SetDensity(density_);
  // Stays at 100 because the user's opacity is applied through the paint layer in BeginStroke.
  CRV_SetAlpha(100);
  CRV_SetRotateBrushMode(p.rotateDegrees != 0 ? 1 : 0, p.rotateDegrees);
  CRV_SetColor(r_, g_, b_);
  toolDirty_ = false;
}

void Painter::DabAt(double x, double y, double pressure) {
  if (pressureSizing_) {
    const double p = std::clamp(pressure, 0.0, 1.0);
    // Size 20 at pressure 0.5 gives 10; at pressure 0 the side is held at one pixel.
    CRV_SetScaleSize(std::max(1, static_cast<int32_t>(std::lround(size_ * p))));
  }
  const int32_t ix = static_cast<int32_t>(std::lround(x));
  const int32_t iy = static_cast<int32_t>(std::lround(y));
  if (preset_->blendStrength > 0) {
    // Pick up what lies under the tip before laying the dab down.
    CRV_CopyBlendBufferSurface(ix - size_ / 2, iy - size_ / 2, 0, 0);
  }
  if (preset_->eraser) CRV_SetEraseModeOn();
  // Colours are passed shifted up by eight bits, so 255 becomes 65280.
  CRV_DrawDabGrit(ix, iy, r_ << 8, g_ << 8, b_ << 8);
  ++dabs_;
}

void Painter::BeginStroke(double x, double y, double pressure) {
  // Finishing a stroke left open merges its paint before a new layer is set up.
  if (inStroke_) EndStroke();
  if (toolDirty_) ApplyTool();
  CRV_SetLayer(layer_);
  // Dabs land in the paint layer, or straight in the layer when there is
  // none: erasing must take paint away from the layer itself.
  if (preset_->eraser)
    CRV_DeletePaintLayer();
  else
    CRV_CreatePaintLayer(opacity_, 100, "Normal");
  inStroke_ = true;
  lastX_ = x;
  lastY_ = y;
  // The first dab is laid right at the start point, so no distance is owed to the next segment.
  carry_ = 0;
  lastPressure_ = pressure;
  DabAt(x, y, pressure);
}

void Painter::StrokeTo(double x, double y, double pressure) {
  if (!inStroke_) {
    BeginStroke(x, y, pressure);
    return;
  }
  // Dabs every 15 % of the dab's side along the path, carried across
  // segments; with pressure sizing the side, and so the spacing, follows
  // the pressure, so that light strokes stay unbroken.
  auto spacingAt = [this](double p) {
    const double side = pressureSizing_ ? size_ * std::clamp(p, 0.0, 1.0) : size_;
    return std::max(1.0, side * 0.15);
  };
  const double dx = x - lastX_, dy = y - lastY_;
  const double length = std::sqrt(dx * dx + dy * dy);
  double spacing = spacingAt(lastPressure_);
  // The distance already covered since the last dab shortens the first step. With size 40, full
  // pressure and no carry, the spacing is 6: a segment of length 20 gets dabs at 6, 12 and 18 and
  // carries 2, so the next one starts at 4.
  double t = spacing - carry_;
  while (t <= length) {
    const double f = t / length;
    const double p = lastPressure_ + (pressure - lastPressure_) * f;
    DabAt(lastX_ + dx * f, lastY_ + dy * f, p);
    spacing = spacingAt(p);
    t += spacing;
  }
  // t - spacing is the position of the last dab. If the segment was too short for one, this adds
  // its length to the old carry, so many tiny segments still add up to a dab.
  carry_ = length - (t - spacing);
  lastX_ = x;
  lastY_ = y;
  lastPressure_ = pressure;
}

// Does nothing when no stroke is open, so it can be called unconditionally. The eraser works
// without a paint layer and has nothing to merge.
void Painter::EndStroke() {
  if (!inStroke_) return;
  if (!preset_->eraser) CRV_MergePaintLayer(layer_);
  CRV_SaveUndoBuffer(1, 0);
  inStroke_ = false;
}

void Painter::Dab(double x, double y) {
  BeginStroke(x, y, 1.0);
  EndStroke();
}

// One stroke, so it is merged and saved for undo once. The start point gets a dab; the end point
// gets one only if the spacing happens to land there.
void Painter::Line(double x0, double y0, double x1, double y1) {
  BeginStroke(x0, y0, 1.0);
  StrokeTo(x1, y1, 1.0);
  EndStroke();
}

}  // namespace cli
