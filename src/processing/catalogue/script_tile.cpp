/*
 * Runs a script through a session into a pixel buffer and, separately, repeats a tile across a
 * canvas.
 */
#include "processing/catalogue/script_tile.h"

#include "platform/imaging/overlay.h"

namespace crv::processing::catalogue {

bool RenderScript(platform::effects::IslSession& isl, const char* path, ScriptImage& out) {
  namespace fx = platform::effects;
  out = {};
  if (!isl.Initialize() || !isl.LoadScriptFromFile(path)) return false;
  isl.InitBuffers();
  uint8_t header[fx::kHeaderBytes] = {};
  if (!isl.ReadScriptHeaderFromFile(path, header)) return false;
  const int32_t w = fx::HeaderWidth(header), h = fx::HeaderHeight(header);
  // Checked before the allocation below, which takes its size from the script's header.
  if (!fx::IsImageSizeAllowed(w, h)) return false;
  std::vector<uint8_t> pixels(size_t(w) * h * 4);
  if (!isl.ExecuteScript(pixels.data())) return false;
  out.width = w, out.height = h;
  out.bgra = std::move(pixels);
  return true;
}

void TileOver(uint8_t* canvas, int32_t w, int32_t h, const uint8_t* tile, int32_t tw, int32_t th,
              int32_t ox, int32_t oy) {
  if (canvas == nullptr || tile == nullptr || tw <= 0 || th <= 0) return;
  // A remainder keeps its sign in C++, hence the second step: ox = -3 with tw = 10 gives -3, then
  // 7, so tiling starts at x = -7 and leaves no gap at the left edge.
  ox = ((ox % tw) + tw) % tw, oy = ((oy % th) + th) % th;
  for (int64_t x = -int64_t(ox); x < w; x += tw)
    for (int64_t y = -int64_t(oy); y < h; y += th)
      platform::imaging::OverlayImage(canvas, w, h, 4, int64_t(w) * 4, tile, tw, th,
                                      int64_t(tw) * 4, int32_t(x), int32_t(y), 1.0);
}

}  // namespace crv::processing::catalogue
