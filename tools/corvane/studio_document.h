// The studio's document: one engine page with its layers, the brush, the
// history, the selection and the filters. Every call runs under one lock, so
// the server's worker threads reach the engine one at a time.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "painter.h"
#include "session.h"

namespace cli {

constexpr int32_t kMaxTileSide = 4096;  // output pixels of one rendered tile

struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

struct LayerInfo {
  int32_t slot = 0;
  std::string name;
  bool visible = true;
  int32_t opacity = 100;  // percent
  std::string mode = "Normal";
};

struct BrushSettings {
  int32_t preset = 1;
  int32_t size = 24;
  int32_t opacity = 100;
  int32_t density = 100;
  int32_t r = 0, g = 0, b = 0;
};

struct PenPoint {
  double x, y, pressure;
};

struct FilterArgs {
  std::string name;
  int32_t s[3] = {500, 500, 500};
};

class Document {
 public:
  Document(int32_t width, int32_t height);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  int32_t width();
  int32_t height();
  // The whole visible state as a JSON object.
  std::string StateJson();

  // A batch of pen points; begin starts a stroke, end commits it. The answer
  // is the page rectangle the batch changed.
  Rect Stroke(const BrushSettings& brush, const std::vector<PenPoint>& points, bool begin,
              bool end);
  // A page rectangle at a zoom: scale > 0 enlarges by scale, scale < 0 shows
  // every -scale-th page pixel. RGBA32 rows; *area becomes the page
  // rectangle shown (clipped, and aligned to the step when reduced).
  std::vector<uint8_t> RenderTile(Rect* area, int32_t scale, int32_t* outWidth, int32_t* outHeight);

  bool Undo();
  bool Redo();

  // Layer table operations; false when the slot is not a layer or the
  // table is full.
  bool AddLayer();
  bool DeleteLayer(int32_t slot);
  bool SelectLayer(int32_t slot);
  bool MoveLayer(int32_t slot, int32_t direction);  // +1 up, -1 down
  bool SetLayerOptions(int32_t slot, bool visible, int32_t opacity, const std::string& mode);

  // Runs a catalogue filter on the current layer as one undo step; false
  // with the engine's reason in *error.
  bool RunFilter(const FilterArgs& args, std::string* error);

  // Selection: a rectangle (corners included) or the magic wand at (x, y);
  // Clear selects everything again.
  void SelectRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  bool SelectWand(int32_t x, int32_t y, int32_t tolerance, const std::string& mode);
  void ClearSelection();
  void InvertSelection();

  // Opens an image file's bytes as a new page; false with the reason.
  bool Open(const std::string& bytes, std::string* error);
  // The composite of the visible layers as PNG bytes; empty on failure.
  std::string SavePng();

 private:
  void ResetPage(const Image* image, int32_t width, int32_t height);
  void ResetHistory();
  const LayerInfo* FindLayer(int32_t slot) const;
  void ApplyBrush(const BrushSettings& brush);
  std::string TempPath(const char* name) const;

  std::mutex lock_;
  Session session_;
  Painter painter_;
  std::vector<LayerInfo> layers_;  // bottom first, in slot order
  int32_t current_ = 2;
  int32_t nextName_ = 1;
  bool inStroke_ = false;
  BrushSettings brush_;
  Rect strokeBox_;
  PenPoint lastPoint_{0, 0, 1};
  std::string tempDir_;
};

}  // namespace cli
