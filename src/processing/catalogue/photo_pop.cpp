/*
 * Sharpens the layer, raises its contrast and scales its saturation, each step writing to the
 * layer through the selection and the next reading it back.
 */
#include "processing/catalogue/photo_pop.h"

#include "platform/imaging/channels.h"
#include "processing/catalogue/pipelines.h"

namespace crv::processing::catalogue {

// Both lines meet at 1 for s = 50; 25 gives -0.5 and 75 gives 2.
double PhotoPopSaturation(double s) { return s > 50 ? (s - 50) * 0.02 * 2 + 1 : s * 0.02 * 3 - 2; }

int32_t RunPhotoPop(int32_t amount, double saturation, int32_t flag) {
  if (Src32() == nullptr || Dst32() == nullptr) return 0;
  const int32_t w = PageW(), h = PageH();
  Rgb24([&](const uint8_t* src, uint8_t* dst) {
    return platform::imaging::SharpenImage(src, w, h, 3, w * 3, dst, w * 3, 5, 7);
  });
  // RunNative does not refresh its source, so the sharpened layer must be loaded first.
  Refresh();
  if ((flag & 0xFF) == 1) {
    RunNative("Hyper Contrast", Values({.s = {1}}));
    WriteThroughSelection(Dst32());
    Refresh();
  }
  RunNative("Hyper Contrast", Values({.s = {amount}}));
  WriteThroughSelection(Dst32());
  Refresh();
  ReadLayerIntoSrc();
  uint8_t* s = Src32();
  platform::imaging::ModifySaturation(s, PagePixels(), 4, PhotoPopSaturation(saturation));
  WriteThroughSelection(s);
  return 1;
}

}  // namespace crv::processing::catalogue
