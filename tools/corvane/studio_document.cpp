#include "studio_document.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli.h"
#include "corvane.h"
#include "studio_json.h"

namespace cli {
namespace {

constexpr int32_t kFirstSlot = 1;  // the opaque background
constexpr int32_t kLastSlot = 271;
constexpr int32_t kUndoLevels = 64;
constexpr int32_t kUndoMegabytes = 1024;

// The wand's mode texts, as the engine compares them.
constexpr const char* kWandModes[] = {
    "Connected", "Non-connected", "Color Range",     "Luminance Range",
    "Hue Range", "HSL Range",     "Alpha Connected", "Alpha Non-connected",
};

// Catalogue entries the menu leaves out: they need a work-buffer index or a
// file path the page has no way to give.
constexpr const char* kUnlistedFilters[] = {
    "Copy to Buffer",    "Swap with Buffer", "Load from Buffer",
    "Merge from Buffer", "Lua Filter",       "Adobe Compatible Plug-ins",
};

bool IsListedFilter(const char* name) {
  if (CRV_IsFilterAvailable(name) == 0) return false;
  return std::none_of(std::begin(kUnlistedFilters), std::end(kUnlistedFilters),
                      [name](const char* n) { return std::string(name) == n; });
}

// Uploads are opened only when their first bytes name a raster format, so
// the readers never see a script, vector or text format that could make the
// image library fetch other files.
struct UploadFormat {
  const char* signature;
  size_t length;
  const char* extension;
};
constexpr UploadFormat kUploadFormats[] = {
    {"\x89PNG\r\n\x1a\n", 8, ".png"},
    {"\xff\xd8\xff", 3, ".jpg"},
    {"GIF87a", 6, ".gif"},
    {"GIF89a", 6, ".gif"},
    {"BM", 2, ".bmp"},
    {"II*\0", 4, ".tif"},
    {"MM\0*", 4, ".tif"},
    {"8BPS", 4, ".psd"},
};

const char* UploadExtension(const std::string& bytes) {
  for (const UploadFormat& f : kUploadFormats)
    if (bytes.size() >= f.length && bytes.compare(0, f.length, f.signature, f.length) == 0)
      return f.extension;
  return nullptr;
}

bool IsBlendModeName(const std::string& name) {
  for (int32_t m = 0; m <= 54; ++m)
    if (const char* n = CRV_GetMergeModeName(m); n != nullptr && name == n) return true;
  return false;
}

Rect Union(Rect a, Rect b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int32_t x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Clip(Rect r, int32_t width, int32_t height) {
  const int32_t x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int32_t x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

Document::Document(int32_t width, int32_t height) : painter_(2) {
  char dir[] = "/tmp/corvane-studio-XXXXXX";
  if (mkdtemp(dir) != nullptr) tempDir_ = dir;
  painter_.SetPressureSizing(true);
  ResetPage(nullptr, width, height);
  // The protected part of a selection shows tinted red at half strength.
  CRV_SetMaskOptions(255, 60, 60, 220, 40, 40, 0);
  CRV_DisplayMask(1);
}

Document::~Document() {
  if (!tempDir_.empty()) rmdir(tempDir_.c_str());
}

std::string Document::TempPath(const char* name) const { return tempDir_ + "/" + name; }

void Document::ResetHistory() {
  CRV_SetUndoLevels(kUndoLevels);
  CRV_SetUndoMB(kUndoMegabytes);
  CRV_SaveUndoBackBuffer(current_);
}

// A fresh page: the white background, one transparent layer to paint on.
void Document::ResetPage(const Image* image, int32_t width, int32_t height) {
  for (const LayerInfo& l : layers_) CRV_DeleteLayer(l.slot);
  layers_.clear();
  if (image != nullptr) {
    session_.LoadAsPage(*image);
  } else {
    session_.SetPageSize(width, height);
    session_.CreateLayer(kFirstSlot);
  }
  session_.CreateLayer(2);
  layers_.push_back({kFirstSlot, image != nullptr ? "Image" : "Background", true, 100, "Normal"});
  layers_.push_back({2, "Layer 1", true, 100, "Normal"});
  nextName_ = 2;
  current_ = 2;
  CRV_SetLayer(current_);
  painter_.SetLayer(current_);
  CRV_EnableMask(1);
  CRV_ClearMask(0, 0, 0);
  // The paint layer is page-sized: allocating it takes tens of milliseconds
  // on a large page, so it is made now rather than on the first stroke. It
  // stays allocated between strokes; empty, it changes no pixel on view.
  CRV_CreatePaintLayer(100, 100, "Normal");
  ResetHistory();
}

int32_t Document::width() {
  std::lock_guard<std::mutex> g(lock_);
  return session_.width();
}

int32_t Document::height() {
  std::lock_guard<std::mutex> g(lock_);
  return session_.height();
}

const LayerInfo* Document::FindLayer(int32_t slot) const {
  for (const LayerInfo& l : layers_)
    if (l.slot == slot) return &l;
  return nullptr;
}

std::string Document::StateJson() {
  std::lock_guard<std::mutex> g(lock_);
  JsonWriter j;
  j.Open('{');
  j.Key("width").Int(session_.width());
  j.Key("height").Int(session_.height());
  j.Key("current").Int(current_);
  j.Key("canUndo").Bool(CRV_CanUndo() != 0);
  j.Key("canRedo").Bool(CRV_CanRedo() != 0);
  j.Key("layers").Open('[');
  for (const LayerInfo& l : layers_) {
    j.Open('{');
    j.Key("slot").Int(l.slot);
    j.Key("name").String(l.name);
    j.Key("visible").Bool(l.visible);
    j.Key("opacity").Int(l.opacity);
    j.Key("mode").String(l.mode);
    j.Close('}');
  }
  j.Close(']');
  j.Key("modes").Open('[');
  for (int32_t m = 0; m <= 54; ++m)
    if (const char* n = CRV_GetMergeModeName(m)) j.String(n);
  j.Close(']');
  j.Key("brushes").Open('[');
  for (int32_t i = 0; i < PresetCount(); ++i) j.String(FindPreset(i)->name);
  j.Close(']');
  j.Key("filters").Open('[');
  for (int32_t i = 0; const char* n = CRV_GetFilterName(i); ++i)
    if (IsListedFilter(n)) j.String(n);
  j.Close(']');
  j.Key("wandModes").Open('[');
  for (const char* m : kWandModes) j.String(m);
  j.Close(']');
  j.Close('}');
  return j.str();
}

void Document::ApplyBrush(const BrushSettings& b) {
  painter_.SelectBrush(b.preset);
  painter_.SetSize(b.size);
  painter_.SetOpacity(b.opacity);
  painter_.SetDensity(b.density);
  painter_.SetColor(b.r, b.g, b.b);
  painter_.SetLayer(current_);
}

Rect Document::Stroke(const BrushSettings& brush, const std::vector<PenPoint>& points, bool begin,
                      bool end) {
  std::lock_guard<std::mutex> g(lock_);
  Rect changed;
  if (begin) {
    if (inStroke_) painter_.EndStroke();
    ApplyBrush(brush);
    brush_ = brush;
    strokeBox_ = {};
    inStroke_ = false;
  }
  // The dab reaches at most half its side from its centre; a turned tip
  // reaches further, up to half the diagonal.
  const double factor = painter_.brush().flatTip ? 0.75 : 0.5;
  const int32_t reach = static_cast<int32_t>(std::ceil(factor * brush.size)) + 2;
  auto around = [reach](const PenPoint& p) {
    return Rect{static_cast<int32_t>(std::floor(p.x)) - reach,
                static_cast<int32_t>(std::floor(p.y)) - reach, 2 * reach + 1, 2 * reach + 1};
  };
  for (const PenPoint& p : points) {
    if (!inStroke_) {
      painter_.BeginStroke(p.x, p.y, p.pressure);
      inStroke_ = true;
    } else {
      // The dabs from the last point of the previous batch land in this one.
      if (changed.empty()) changed = around(lastPoint_);
      painter_.StrokeTo(p.x, p.y, p.pressure);
    }
    changed = Union(changed, around(p));
    lastPoint_ = p;
  }
  strokeBox_ = Union(strokeBox_, changed);
  if (end && inStroke_) {
    painter_.EndStroke();
    inStroke_ = false;
    // The eraser works without the paint layer; bring it back, so that the
    // view renders the same with or without an eraser stroke behind it (the
    // render folds an empty paint layer in at full 16-bit precision).
    if (painter_.brush().eraser) CRV_CreatePaintLayer(100, 100, "Normal");
    // Committing the paint layer may round its pixels into the layer: show
    // the whole stroke once more.
    changed = strokeBox_;
  }
  return Clip(changed, session_.width(), session_.height());
}

std::vector<uint8_t> Document::RenderTile(Rect* area, int32_t scale, int32_t* outWidth,
                                          int32_t* outHeight) {
  std::lock_guard<std::mutex> g(lock_);
  *outWidth = *outHeight = 0;
  // A tile is at most kMaxTileSide pixels a side on screen: larger requests
  // keep their top-left corner and lose the rest.
  const int32_t pageSpan = scale >= 1 ? kMaxTileSide / scale : kMaxTileSide * -scale;
  area->w = std::min(area->w, pageSpan);
  area->h = std::min(area->h, pageSpan);
  int32_t ow, oh;
  if (scale >= 1) {
    *area = Clip(*area, session_.width(), session_.height());
    ow = area->w * scale;
    oh = area->h * scale;
    CRV_SetScale(scale, static_cast<float>(scale == 1 ? 1 : 0));
  } else {
    // Reduced views sample every step-th pixel from multiples of the step,
    // so a tile shows the same pixels as the whole view around it.
    const int32_t step = -scale;
    const int32_t x0 = area->x / step * step, y0 = area->y / step * step;
    const int32_t x1 = (area->x + area->w + step - 1) / step * step;
    const int32_t y1 = (area->y + area->h + step - 1) / step * step;
    *area = Clip({x0, y0, x1 - x0, y1 - y0}, session_.width(), session_.height());
    ow = area->w / step;
    oh = area->h / step;
    CRV_SetScale(1, static_cast<float>(step));
  }
  if (area->empty() || ow <= 0 || oh <= 0) return {};
  CRV_SetViewSize(ow, oh);
  const int32_t stride = ow * 3;
  std::vector<uint8_t> bgr(size_t(stride) * oh, 0);
  CRV_Render(bgr.data(), stride, area->x, area->y, area->w, area->h);
  std::vector<uint8_t> rgba(size_t(ow) * oh * 4);
  for (size_t i = 0, n = size_t(ow) * oh; i < n; ++i) {
    rgba[i * 4 + 0] = bgr[i * 3 + 2];
    rgba[i * 4 + 1] = bgr[i * 3 + 1];
    rgba[i * 4 + 2] = bgr[i * 3 + 0];
    rgba[i * 4 + 3] = 255;
  }
  *outWidth = ow;
  *outHeight = oh;
  return rgba;
}

bool Document::Undo() {
  std::lock_guard<std::mutex> g(lock_);
  if (CRV_CanUndo() == 0) return false;
  CRV_Undo();
  // The step may belong to another layer: the engine selects it.
  current_ = CRV_GetLayerNum();
  return true;
}

bool Document::Redo() {
  std::lock_guard<std::mutex> g(lock_);
  if (CRV_CanRedo() == 0) return false;
  CRV_Redo();
  current_ = CRV_GetLayerNum();
  return true;
}

bool Document::AddLayer() {
  std::lock_guard<std::mutex> g(lock_);
  const int32_t slot = layers_.back().slot + 1;
  if (slot > kLastSlot) return false;
  session_.CreateLayer(slot);
  layers_.push_back({slot, "Layer " + std::to_string(nextName_++), true, 100, "Normal"});
  current_ = slot;
  CRV_SetLayer(current_);
  return true;
}

bool Document::DeleteLayer(int32_t slot) {
  std::lock_guard<std::mutex> g(lock_);
  if (slot == kFirstSlot || FindLayer(slot) == nullptr || layers_.size() <= 2) return false;
  CRV_DeleteLayer(slot);
  std::erase_if(layers_, [slot](const LayerInfo& l) { return l.slot == slot; });
  if (current_ == slot) current_ = layers_.back().slot;
  CRV_SetLayer(current_);
  // Records of the deleted layer could land on another one: start afresh.
  ResetHistory();
  return true;
}

bool Document::SelectLayer(int32_t slot) {
  std::lock_guard<std::mutex> g(lock_);
  if (FindLayer(slot) == nullptr) return false;
  current_ = slot;
  CRV_SetLayer(current_);
  return true;
}

bool Document::MoveLayer(int32_t slot, int32_t direction) {
  std::lock_guard<std::mutex> g(lock_);
  auto it = std::find_if(layers_.begin(), layers_.end(),
                         [slot](const LayerInfo& l) { return l.slot == slot; });
  if (it == layers_.end() || slot == kFirstSlot) return false;
  auto other = direction > 0 ? it + 1 : it - 1;
  // The background stays at the bottom.
  if (direction > 0 ? other == layers_.end() : other->slot == kFirstSlot) return false;
  CRV_SwapLayers(it->slot, other->slot);
  std::swap(it->name, other->name);
  std::swap(it->visible, other->visible);
  std::swap(it->opacity, other->opacity);
  std::swap(it->mode, other->mode);
  if (current_ == it->slot)
    current_ = other->slot;
  else if (current_ == other->slot)
    current_ = it->slot;
  CRV_SetLayer(current_);
  // Undo records name slots, and the slots now hold other pixels.
  ResetHistory();
  return true;
}

bool Document::SetLayerOptions(int32_t slot, bool visible, int32_t opacity,
                               const std::string& mode) {
  std::lock_guard<std::mutex> g(lock_);
  auto it = std::find_if(layers_.begin(), layers_.end(),
                         [slot](const LayerInfo& l) { return l.slot == slot; });
  if (it == layers_.end() || opacity < 0 || opacity > 100 || !IsBlendModeName(mode)) return false;
  it->visible = visible;
  it->opacity = opacity;
  it->mode = mode;
  CRV_SetLayerOptions(slot, visible ? 1 : 0, 0, opacity, mode.c_str());
  return true;
}

bool Document::RunFilter(const FilterArgs& args, std::string* error) {
  std::lock_guard<std::mutex> g(lock_);
  if (!IsListedFilter(args.name.c_str())) {
    *error = "unknown filter";
    return false;
  }
  CRV_SetLastError("");
  CRV_IPLAllocSrcBuffer32();
  CRV_IPLAllocDstBuffer32();
  // Filters that take a colour take the brush colour.
  const int32_t ran =
      CRV_IPLImageProcess(0, args.name.c_str(), 0, args.s[0], args.s[1], args.s[2], 500, 500, 500,
                          0, 0, 0, 0, 0, 0, 0, 0, brush_.r, brush_.g, brush_.b, nullptr);
  CRV_IPLFreeSrcBuffer32();
  CRV_IPLFreeDstBuffer32();
  // The filter marked the whole page dirty: this saves it as one step.
  CRV_SaveUndoBuffer(1, 0);
  if (ran == 0 || std::string(CRV_GetLastError()) == "IPLImageProc Excpt") {
    *error = ran == 0 ? "the filter buffers could not be allocated" : CRV_GetLastError();
    return false;
  }
  return true;
}

void Document::SelectRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::lock_guard<std::mutex> g(lock_);
  // Protect the rectangle, then turn the plane over: only the rectangle
  // stays open to edits.
  CRV_ClearMask(0, 0, 0);
  CRV_IPLMaskRectangle(x1, y1, x2, y2, 100, 0, "Add");
  CRV_InvertMask();
  CRV_EnableMask(1);
}

bool Document::SelectWand(int32_t x, int32_t y, int32_t tolerance, const std::string& mode) {
  std::lock_guard<std::mutex> g(lock_);
  if (std::none_of(std::begin(kWandModes), std::end(kWandModes),
                   [&mode](const char* m) { return mode == m; }))
    return false;
  if (x < 0 || y < 0 || x >= session_.width() || y >= session_.height()) return false;
  CRV_ClearMask(0, 0, 0);
  CRV_IPLMaskWand(x, y, tolerance, 100, mode.c_str());
  CRV_InvertMask();
  CRV_EnableMask(1);
  return true;
}

void Document::ClearSelection() {
  std::lock_guard<std::mutex> g(lock_);
  CRV_ClearMask(0, 0, 0);
}

void Document::InvertSelection() {
  std::lock_guard<std::mutex> g(lock_);
  CRV_InvertMask();
}

bool Document::Open(const std::string& bytes, std::string* error) {
  std::lock_guard<std::mutex> g(lock_);
  if (tempDir_.empty()) {
    *error = "no temporary folder";
    return false;
  }
  const char* extension = UploadExtension(bytes);
  if (extension == nullptr) {
    *error = "not a PNG, JPEG, GIF, BMP, TIFF or PSD file";
    return false;
  }
  const std::string path = TempPath("upload") + extension;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      *error = "cannot store the upload";
      std::remove(path.c_str());
      return false;
    }
  }
  bool ok = false;
  try {
    Image image = session_.Read(path);
    // Checked before the old page is given up, so a refused file keeps it.
    if (image.width > kMaxPageSide || image.height > kMaxPageSide)
      throw Failure("the image is larger than 10000 x 10000");
    ResetPage(&image, image.width, image.height);
    ok = true;
  } catch (const std::exception& e) {
    *error = e.what();
  }
  std::remove(path.c_str());
  // A failed read leaves the old page; make sure it is still whole.
  if (!ok && layers_.empty()) ResetPage(nullptr, 800, 600);
  return ok;
}

std::string Document::SavePng() {
  std::lock_guard<std::mutex> g(lock_);
  if (tempDir_.empty()) return {};
  const std::string path = TempPath("page.png");
  std::string bytes;
  try {
    session_.Save(path);
    bytes = ReadWhole(path);
  } catch (const std::exception&) {
    bytes.clear();
  }
  std::remove(path.c_str());
  return bytes;
}

}  // namespace cli
