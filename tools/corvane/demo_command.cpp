// demo: paints a small picture from nothing, exercising the engine's main
// paths, and writes it (and a reduced view of it) as PNG.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "corvane.h"
#include "painter.h"
#include "session.h"

namespace cli {
namespace {

constexpr int32_t kW = 768, kH = 512;
// Both sides grow by the same 1.25 (768 to 960, 512 to 640), so the resample keeps the picture's
// proportions.
constexpr int32_t kFinalW = 960, kFinalH = 640;
enum Layers : int32_t { kBase = 1, kPaint = 2, kShade = 3, kTexture = 4 };

// A smooth wave from a to b and back as t runs 0..1.
double Wave(double t, double a, double b) {
  // At t = 1/6 the cosine is 0.5, so Wave(t, 90, 160) gives 107.5; at t = 0.5 it reaches 160.
  return a + (b - a) * 0.5 * (1 - std::cos(t * 6.2831853));
}

// Draws one stroke as 40 short steps. The half sine is zero at both ends, so bend shifts the
// middle of the path without moving its end points.
void Stroke(Painter& p, double x0, double y0, double x1, double y1, double bend) {
  p.BeginStroke(x0, y0);
  for (int i = 1; i <= 40; ++i) {
    double t = i / 40.0;
    // For the first sky stroke, step 20 has t = 0.5: x is 384, and y is 50 plus the full bend of
    // 25, so 75.
    double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t + bend * std::sin(t * 3.14159265);
    p.StrokeTo(x, y, 1.0);
  }
  p.EndStroke();
}

// Warm-to-cool shading for the Multiply layer: circles of soft colour.
Image ShadeImage() {
  Image img{kW, kH, std::vector<uint8_t>(size_t(kW) * kH * 4)};
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      uint8_t* p = &img.rgba[(size_t(y) * kW + x) * 4];
      // Distance from a point right of and above the centre, in units of 307.2 pixels; v falls in
      // a straight line from 1 there to 0 at that radius and beyond.
      double d = std::hypot(x - kW * 0.7, y - kH * 0.35) / (kH * 0.6);
      double v = std::clamp(1.0 - d, 0.0, 1.0);
      // v = 1 gives the opaque colour 215, 165, 105, and v = 0 gives white with alpha 0. Halfway
      // it is 235, 210, 180 with alpha 128.
      p[0] = static_cast<uint8_t>(255 - 40 * v);
      p[1] = static_cast<uint8_t>(255 - 90 * v);
      p[2] = static_cast<uint8_t>(255 - 150 * v);
      p[3] = static_cast<uint8_t>(std::lround(255 * v));
    }
  return img;
}

// A canvas-weave grey image for the texture layer.
Image WeaveImage() {
  Image img{kW, kH, std::vector<uint8_t>(size_t(kW) * kH * 4)};
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      uint8_t* p = &img.rgba[(size_t(y) * kW + x) * 4];
      // The two waves add at most 0.25 and 0.2 around 0.5, so v stays within 0.05..0.95 and the
      // grey within 12..242.
      double v =
          0.5 + 0.25 * std::sin(x * 0.9) * std::sin(y * 0.9) + 0.2 * std::sin((x + 2 * y) * 0.21);
      uint8_t g = static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255);
      p[0] = p[1] = p[2] = g;
      p[3] = 255;
    }
  return img;
}

// Black where painting is allowed: an ellipse, as an RGB24 mask image.
std::vector<uint8_t> EllipseMask(double cx, double cy, double rx, double ry) {
  // Starts all white, so whatever the ellipse does not reach stays closed to painting. Rows have
  // no padding, which matches the stride of kW * 3 given to CRV_LoadMask.
  std::vector<uint8_t> rgb(size_t(kW) * kH * 3, 255);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      double u = (x - cx) / rx, v = (y - cy) / ry;
      if (u * u + v * v <= 1.0) std::fill_n(&rgb[(size_t(y) * kW + x) * 3], 3, uint8_t(0));
    }
  return rgb;
}

// Swaps the first and third byte of each pixel, because the rendered view is blue first and the
// writer takes red first. The buffer length must be a multiple of 3, or the loop reads past its
// end.
void WriteView(const std::string& path, const std::vector<uint8_t>& bgr, int32_t w, int32_t h) {
  std::vector<uint8_t> rgb(bgr.size());
  for (size_t i = 0; i < bgr.size(); i += 3) {
    rgb[i] = bgr[i + 2];
    rgb[i + 1] = bgr[i + 1];
    rgb[i + 2] = bgr[i];
  }
  if (!CRV_WriteToFileRGB24(rgb.data(), w, h, path.c_str(), ".png", 96))
    FailWithEngineError("cannot write " + path);
}

// "a.png" becomes "a-view.png". RunDemo has checked the extension by then, so the last dot is the
// one before png.
std::string ViewPath(const std::string& out) {
  size_t dot = out.find_last_of('.');
  return (dot == std::string::npos ? out : out.substr(0, dot)) + "-view.png";
}

}  // namespace

int RunDemo(Args& args, Reporter& out) {
  args.RejectUnknownOptions();
  if (args.positional().size() > 1) throw UsageError("expected at most OUT.png");
  const std::string outPath = args.positional().empty() ? "corvane-demo.png" : args.positional()[0];
  // The extension comes back in lower case, so OUT.PNG passes too. This check precedes the
  // painting, so a bad name costs no work.
  if (LowerExtension(outPath) != ".png")
    throw UsageError("the demo writes PNG: OUT must end in .png");

  out.ShowStagesUnlessQuiet();
  Session session;
  out.Stage("page and layers");
  session.SetPageSize(kW, kH);
  session.CreateLayer(kBase);
  session.CreateLayer(kPaint);
  session.CreateLayer(kShade, "Multiply", 70);
  CRV_SetLayer(kPaint);
  CRV_SetRandomSeed(1554);
  out.Done();

  Painter p(kPaint);
  out.Stage("soft disc: sky wash");
  p.SelectBrush(1);
  p.SetSize(120);
  p.SetOpacity(60);
  // i / 6.0 stops at 5/6: a seventh stroke would have t = 1 and repeat the first colour. The
  // strokes run 40 pixels past both sides of the page.
  for (int i = 0; i < 6; ++i) {
    p.SetColor(static_cast<int>(Wave(i / 6.0, 90, 160)), static_cast<int>(Wave(i / 6.0, 150, 200)),
               235);
    Stroke(p, -40, 40 + i * 38, kW + 40, 60 + i * 38, 25);
  }
  out.Done();

  out.Stage("grit brush: dry hills");
  p.SelectBrush(2);
  p.SetSize(70);
  p.SetOpacity(90);
  for (int i = 0; i < 5; ++i) {
    p.SetColor(60 + i * 12, 110 + i * 10, 50);
    Stroke(p, -30, 300 + i * 30, kW + 30, 330 + i * 28, -60 + i * 10);
  }
  out.Done();

  out.Stage("textured brush: field");
  // Leaving a visible Texturize3 layer makes it the page texture.
  session.CreateLayer(kTexture, "Texturize3", 100);
  session.PutImage(kTexture, WeaveImage());
  // These two calls are the leaving meant above: the weave must be in the layer before it becomes
  // current and kPaint takes over again.
  CRV_SetLayer(kTexture);
  CRV_SetLayer(kPaint);
  p.SelectBrush(3);
  p.SetSize(90);
  p.SetOpacity(80);
  p.SetColor(170, 140, 70);
  for (int i = 0; i < 4; ++i) Stroke(p, 0, 430 + i * 22, kW, 440 + i * 20, 15);
  // Hiding the source drops the texture, so later brushes paint unscreened.
  CRV_SetLayerOptions(kTexture, 0, 0, 100, "Texturize3");
  out.Done();

  out.Stage("selection mask: painted sun");
  std::vector<uint8_t> mask = EllipseMask(590, 120, 70, 70);
  CRV_LoadMask(mask.data(), kW * 3, kW, kH);
  p.SelectBrush(0);
  p.SetSize(60);
  p.SetOpacity(100);
  p.SetColor(250, 200, 60);
  // The strokes span x from 500 to 690, wider than the circle's 520..660, so the mask and not the
  // stroke ends shapes the sun.
  for (int i = 0; i < 8; ++i) Stroke(p, 500, 50 + i * 20, 690, 60 + i * 20, 0);
  // Without this, the brushes below would still be confined to the sun's circle.
  CRV_ClearMask(0, 0, 0);
  out.Done();

  out.Stage("blending brush: smeared horizon");
  p.SelectBrush(4);
  p.SetSize(50);
  for (int i = 0; i < 6; ++i) Stroke(p, 40 + i * 110, 250, 120 + i * 110, 330, 20);
  out.Done();

  out.Stage("rotated tip: grass");
  p.SelectBrush(5);
  p.SetSize(22);
  // 48 blades, 16 pixels apart. The cycles of 3, 4 and 5 only line up again after 60, so no two
  // blades share both colour and height.
  for (int i = 0; i < 48; ++i) {
    double x = 8 + i * 16.0;
    p.SetColor(30 + (i % 3) * 15, 70 + (i % 4) * 12, 25);
    Stroke(p, x, 510, x + 14, 470 - (i % 5) * 8, 0);
  }
  out.Done();

  out.Stage("eraser: cloud gap");
  p.SelectBrush(6);
  p.SetSize(50);
  Stroke(p, 60, 150, 420, 130, -30);
  out.Done();

  out.Stage("Multiply layer: evening light");
  // Must come before the resample, as ShadeImage is built at the old page size.
  session.PutImage(kShade, ShadeImage());
  out.Done();

  out.Stage("resample page to 960x640 (Lanczos3)");
  CRV_IPLResize(kFinalW, kFinalH, "Lanczos3");
  // The resize call knows nothing of the session, so the new size is handed over separately; both
  // calls must get the same numbers.
  session.AdoptLayerSize(kFinalW, kFinalH);
  CRV_SetLayer(kPaint);
  out.Done();

  out.Stage("render 1:1");
  std::vector<uint8_t> view(size_t(kFinalW) * kFinalH * 3);
  CRV_SetViewSize(kFinalW, kFinalH);
  CRV_SetScale(1, 1.0f);
  CRV_Render(view.data(), kFinalW * 3, 0, 0, kFinalW, kFinalH);
  out.Done();

  out.Stage("render at 1/2.5 zoom");
  // 960 / 2.5 is 384 and 640 / 2.5 is 256, both whole, so the cast drops nothing. Change the
  // divisor together with the 2.5f passed to CRV_SetScale.
  const int32_t vw = static_cast<int32_t>(kFinalW / 2.5), vh = static_cast<int32_t>(kFinalH / 2.5);
  std::vector<uint8_t> small(size_t(vw) * vh * 3);
  CRV_SetViewSize(vw, vh);
  CRV_SetScale(1, 2.5f);
  CRV_Render(small.data(), vw * 3, 0, 0, kFinalW, kFinalH);
  out.Done();

  out.Stage("write " + outPath);
  session.Save(outPath, 96);
  WriteView(ViewPath(outPath), small, vw, vh);
  out.Done();
  out.Info("wrote " + outPath + " (" + std::to_string(kFinalW) + "x" + std::to_string(kFinalH) +
           ") and " + ViewPath(outPath) + " (" + std::to_string(vw) + "x" + std::to_string(vh) +
           ")");
  return kOk;
}

}  // namespace cli
