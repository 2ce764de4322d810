/*
 * Makes a texture tile from a script file: the script is rendered in a session local to the call,
 * inverted on request, resized, then put in R, G, B, A order, and the caller's tile is filled only
 * after the last step that can fail.
 */
#include "processing/catalogue/script_texture.h"

#include <algorithm>

#include "platform/effects/isl.h"
#include "platform/imaging/channels.h"
#include "platform/imaging/resample.h"
#include "processing/catalogue/filter_call.h"
#include "processing/catalogue/script_tile.h"

namespace crv::processing::catalogue {

bool ScriptTexture(const char* path, double factor, bool invert, TextureTile& out) {
  namespace img = platform::imaging;
  out = {};
  platform::effects::IslSession isl;
  ScriptImage s;
  if (path == nullptr || !RenderScript(isl, path, s)) return false;
  // A 5-pixel side at factor 0.5 truncates to 2 and is raised to 4.
  const int32_t tw = std::max(4, Trunc(s.width * factor));
  const int32_t th = std::max(4, Trunc(factor * s.height));
  if (!platform::effects::IsImageSizeAllowed(tw, th)) return false;
  if (invert)
    for (size_t i = 0; i < s.bgra.size(); i += 4)
      for (size_t c = 0; c < 3; ++c) s.bgra[i + c] = uint8_t(255 - s.bgra[i + c]);
  std::vector<uint8_t> tile(size_t(tw) * th * 4);
  // The width alone decides, for both axes.
  const int32_t mode = tw < s.width ? img::kResampleAreaAverage : img::kResampleLanczos3;
  if (!img::ResizeRGBA32(s.bgra.data(), s.width, s.height, int64_t(s.width) * 4, tile.data(), tw,
                         th, int64_t(tw) * 4, mode))
    return false;
  img::ReorderRGBABGRA(tile.data(), int64_t(tw) * th);
  out.width = tw, out.height = th;
  out.rgba = std::move(tile);
  return true;
}

}  // namespace crv::processing::catalogue
