// "Patternizer" (a tile from the layer) and "Pattern Explorer" (a tile from
// an effect script, cached by path): the tile is distorted, repeated over the
// source from its top-left corner, made opaque and written.
#include <cstring>
#include <vector>

#include "core/alpha_ops.h"
#include "core/engine_state.h"
#include "platform/effects/isl.h"
#include "platform/imaging/channels.h"
#include "platform/imaging/resample.h"
#include "processing/catalogue/pattern_tile.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"
#include "processing/catalogue/script_tile.h"

namespace crv::processing::catalogue {
namespace {

namespace img = platform::imaging;

// Tiles the source with the tile, sets every alpha to 255 and writes it.
void TileAndWrite(uint8_t* src, const uint8_t* tile, int32_t tw, int32_t th) {
  TileOver(src, PageW(), PageH(), tile, tw, th, 0, 0);
  core::SetBufferAlpha(src, PageW(), PageH(), 255);
  WriteThroughSelection(src);
}

// Replaces the cache with the script at path when path is new and loads.
// A path longer than the cache holds is refused, like a script that does not
// load: the cache keeps its tile.
void UpdateCache(PatternCache& cache, const char* path) {
  if (path == nullptr || strnlen(path, kPatternPathMax + 1) > kPatternPathMax) return;
  if (!cache.rgba.empty() && cache.path == path) return;
  {
    platform::effects::IslSession probe;
    if (!probe.Initialize() || !probe.LoadScriptFromFile(path)) return;
  }
  cache.rgba.clear();
  cache.path.clear();
  platform::effects::IslSession isl;
  ScriptImage image;
  if (!RenderScript(isl, path, image)) return;
  // The one render goes straight into the cache.
  img::ReorderRGBABGRA(image.bgra.data(), int64_t(image.width) * image.height);
  cache.width = image.width, cache.height = image.height;
  cache.rgba = std::move(image.bgra);
  cache.path = path;
}

}  // namespace

void Patternizer(const FilterCall& call) {
  Refresh();
  uint8_t* src = Src32();
  const int32_t w = PageW(), h = PageH();
  TempBuffer page(PagePixels() * 4);
  if (src == nullptr || !page) return;
  std::memcpy(page.get(), src, size_t(PagePixels()) * 4);
  uint8_t* tile = page.get();
  int32_t tw = w, th = h;
  const int32_t sw = ReducedTileWidth(w, call.p6()), sh = ReducedTileHeight(h, call.p6());
  // Without room for the small tile the page-sized copy stays the tile.
  TempBuffer small(call.p6() < 100 ? int64_t(sw) * sh * 4 : 0);
  if (small && img::ResizeRGBA32(page.get(), w, h, int64_t(w) * 4, small.get(), sw, sh,
                                 int64_t(sw) * 4, img::kResampleBicubic))
    tile = small.get(), tw = sw, th = sh;
  if (!DistortPatternTile(tile, tw, th, call)) return;
  TileAndWrite(src, tile, tw, th);
}

void PatternExplorer(const FilterCall& call) {
  PatternCache& cache = Engine().processing.patternCache;
  UpdateCache(cache, call.path);
  uint8_t* src = Src32();
  if (cache.rgba.empty() || src == nullptr) return;
  std::vector<uint8_t> tile = cache.rgba;
  int32_t tw = cache.width, th = cache.height;
  if (!DistortPatternTile(tile.data(), tw, th, call)) return;
  if (call.p6() < 100) {
    const int32_t sw = ReducedTileWidth(tw, call.p6()), sh = ReducedTileHeight(th, call.p6());
    std::vector<uint8_t> small(size_t(sw) * sh * 4);
    if (img::ResizeRGBA32(tile.data(), tw, th, int64_t(tw) * 4, small.data(), sw, sh,
                          int64_t(sw) * 4, img::kResampleBicubic))
      tile = std::move(small), tw = sw, th = sh;
  }
  TileAndWrite(src, tile.data(), tw, th);
}

}  // namespace crv::processing::catalogue
