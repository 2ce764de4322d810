#include "display/grid.h"

#include "core/layers.h"
#include "platform/magick/magick.h"

namespace crv::display {

constexpr double kGridBlurRadius = 5.0;
constexpr double kGridBlurSigma = 5.0;

bool SetGrid() {
  core::LayerSlot* layer = core::CurrentPageLayer();
  // No layer, or a page without pixels: nothing to blur.
  if (layer == nullptr || layer->width <= 0 || layer->height <= 0) return true;
  return platform::magick::GaussianBlurRGBA64(layer->pixels, layer->width, layer->height,
                                              kGridBlurRadius, kGridBlurSigma)
      .ok();
}

}  // namespace crv::display
