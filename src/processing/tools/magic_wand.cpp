// The connected and exact-colour modes mark a byte plane and hand it to the
// flood-mask maker, never a key colour painted into the image, so they select
// the same pixels on a page that holds every RGB triple.
#include "processing/tools/magic_wand.h"

#include "core/engine_state.h"
#include "core/layers.h"
#include "mask/mask.h"
#include "platform/imaging/drawing/flood_fill.h"
#include "processing/buffers.h"
#include "processing/tools/tool_common.h"

namespace crv::processing::tools {
namespace {

namespace img = platform::imaging;

// One wand request as the mode functions receive it. The tolerance is still on the host's scale
// and each mode converts it for its own matcher, while level is already converted. The job owns
// neither buffer.
struct WandJob {
  const uint8_t* tool;  // the current layer as page-sized RGBA32
  uint8_t* plane;       // page-sized byte scratch, zero on entry
  int32_t w, h, x, y;
  int32_t tolerance, level;
  // Points at the R, G, B, A bytes of the seed; x and y must lie on the page, which MaskWand
  // checks before it builds a job.
  const uint8_t* Seed() const { return PagePixel(tool, w, x, y); }
};

// Marks matches of the seed colour in the plane without regard to connection, then turns the plane
// into the mask.
void NonConnected(const WandJob& j) {
  const uint8_t* s = j.Seed();
  img::ColourMatchPlane(j.tool, j.w, j.h, 4, int64_t(j.w) * 4, s[0], s[1], s[2],
                        ColourTolerance(j.tolerance), j.plane);
  mask::CreateMaskFromFloodMask(j.plane, j.level);
}

void ColorRange(const WandJob& j) {
  const uint8_t* s = j.Seed();
  mask::CreateMaskFromRGBAImageColorRange(j.tool, s[0], s[1], s[2], RangeTolerance(j.tolerance),
                                          j.level);
}

void LuminanceRange(const WandJob& j) {
  const uint8_t* s = j.Seed();
  mask::CreateMaskFromRGBAImageLuminanceRange(j.tool, s[0], s[1], s[2], RangeTolerance(j.tolerance),
                                              j.level);
}

void HueRange(const WandJob& j) {
  const uint8_t* s = j.Seed();
  mask::CreateMaskFromRGBAImageHueRange(j.tool, s[0], s[1], s[2], RangeTolerance(j.tolerance),
                                        j.level);
}

// One fraction for hue, saturation and lightness alike.
void HSLRange(const WandJob& j) {
  const uint8_t* s = j.Seed();
  // Tolerance 50000 gives 1.0 and 25000 gives 0.5.
  const double t = j.tolerance * 0.00002;
  mask::CreateMaskFromRGBAImageHSLRange(j.tool, s[0], s[1], s[2], t, t, t, j.level);
}

void Connected(const WandJob& j) {
  img::FloodFillPlane(j.tool, j.w, j.h, 4, int64_t(j.w) * 4, j.x, j.y, ColourTolerance(j.tolerance),
                      j.plane);
  mask::CreateMaskFromFloodMask(j.plane, j.level);
}

// Floods the current layer's alpha rather than j.tool. If the alpha image cannot be allocated, the
// mask maker is not called.
void AlphaConnected(const WandJob& j) {
  if (MarkConnectedAlpha(j.x, j.y, j.tolerance, j.plane))
    mask::CreateMaskFromFloodMask(j.plane, j.level);
}

void AlphaNonConnected(const WandJob& j) {
  // Needs only the seed's alpha byte; like the other range modes it leaves the plane unused.
  mask::CreateMaskFromRGBAImageAlphaRange(j.tool, j.Seed()[3], RangeTolerance(j.tolerance),
                                          j.level);
}

struct WandMode {
  const char* name;
  void (*run)(const WandJob&);
};

constexpr WandMode kWandModes[] = {
    {"Non-connected", NonConnected},
    {"Color Range", ColorRange},
    {"Luminance Range", LuminanceRange},
    {"Hue Range", HueRange},
    {"HSL Range", HSLRange},
    {"Connected", Connected},
    {"Alpha Connected", AlphaConnected},
    {"Alpha Non-connected", AlphaNonConnected},
};

}  // namespace

void MaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t percent, const char* mode) {
  if (!OnPage(x, y)) return;
  // Placed after the page check, so a point off the page does not invalidate the undo canvas. From
  // here on every exit frees the tool buffer and invalidates it.
  ToolClosing closing(Engine().processing.toolSource32);
  // Allocated whatever the mode, so a failure here also stops the range modes, which do not use
  // the plane.
  Scratch plane = PageScratch(1);
  if (!plane) return;
  ToolAllocSrcBuffer32();
  const uint8_t* tool = PageBuffer(Engine().processing.toolSource32, 4);
  if (tool == nullptr || core::CurrentPageLayer() == nullptr) return;
  const core::CoreState& c = Engine().core;
  const WandJob job{tool, plane.get(), c.pageWidth, c.pageHeight, x, y, tolerance, Level(percent)};
  // The table's names are distinct, so at most one mode runs although the loop does not stop at a
  // match.
  for (const WandMode& m : kWandModes)
    if (SameText(mode, m.name)) m.run(job);
}

}  // namespace crv::processing::tools
