// Replays recorded stroke streams into a 160 x 120 page, once on one thread
// and once on the whole pool, and checks a hash over the layer, the paint
// layer, the mask, the blend buffers and the image brush. The streams:
// tests/data/strokes/replay_brushes.txt (tool settings and 370 dabs across
// hard, soft, grit, texture, masked, blending-with-remix, rotated, erasing
// and mask-maker brushes) and replay_image_brush.txt (72 dabs of image
// brushes: picked up, coloured, sized, turned, a frame strip, a flat colour).
// Per-row random draws are made in row order before the rows run, and the
// rotated remixing brush stays within 35 rows, so the result does not depend
// on scheduling. The pinned hash guards against any change in the arithmetic;
// a deliberate change regenerates it (the test prints the new value).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "brush/image_brush.h"
#include "core/engine_state.h"
#include "corvane.h"

namespace {

using crv::Engine;

constexpr int kW = 160, kH = 120, kBrush = 64;

uint64_t Fnv(uint64_t h, const uint16_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    h = (h ^ (p[i] & 0xFF)) * 1099511628211ull;
    h = (h ^ (p[i] >> 8)) * 1099511628211ull;
  }
  return h;
}

uint64_t Fnv8(uint64_t h, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// A strip of `frames` square frames of side `side` written as a PNG: frame f
// is a soft disc whose colour runs with x, y and f.
std::string WriteStrip(int frames, int side) {
  std::vector<uint8_t> px(size_t(frames) * side * side * 4);
  const int width = frames * side;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < width; ++x) {
      const int f = x / side, fx = x % side;
      const int dx = 2 * fx + 1 - side, dy = 2 * y + 1 - side;
      const int edge = (dx * dx + dy * dy) / (2 * side) - side / 2 + 6;
      uint8_t* p = &px[(size_t(y) * width + x) * 4];
      p[0] = uint8_t(fx * 7 + f * 40), p[1] = uint8_t(y * 8), p[2] = uint8_t(255 - f * 30);
      p[3] = uint8_t(std::clamp(255 - edge * 40, 0, 255));
    }
  const std::string path = ::testing::TempDir() + "/replay_strip.png";
  EXPECT_EQ(CRV_WriteToFileRGBA32(px.data(), width, side, path.c_str(), ".png", 72), 1);
  return path;
}

void StartPage() {
  // Tool and mix settings outlive pages; the stream starts from their initial values.
  Engine().brush.tool = crv::brush::ToolSettings{};
  Engine().compositing = crv::compositing::CompositingState{};
  CRV_SetRandomSeed(20261222);
  CRV_CreateImage(nullptr, kW, kH, kBrush, 0);
  for (int slot : {1, 2, 3}) CRV_CreateLayer(slot, kW, kH);
  // Layer 2: a half-transparent gradient; layer 3: stripes for the texture.
  std::vector<uint16_t> page(size_t(kW) * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint16_t* p = &page[(size_t(y) * kW + x) * 4];
      p[0] = uint16_t(x * 400), p[1] = uint16_t(y * 500), p[2] = uint16_t((x + y) * 200);
      p[3] = uint16_t(x < 80 ? 65535 : 20000 + y * 300);
    }
  CRV_SetLayerData(page.data(), 2);
  for (size_t i = 0; i < page.size(); i += 4)
    page[i] = page[i + 1] = page[i + 2] = uint16_t((i / 4 % 7) * 9000), page[i + 3] = 65535;
  CRV_SetLayerData(page.data(), 3);
  CRV_SetLayerOptions(2, 1, 0, 100, "Normal");
  CRV_SetLayer(2);
}

void MaskRect(int x0, int y0, int x1, int y1, int value) {
  std::vector<uint16_t> mask(size_t(kW) * kH);
  CRV_GetMaskData16(mask.data());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) mask[size_t(y) * kW + x] = uint16_t(value);
  CRV_SetMaskData16(mask.data());
}

// Runs one command line of the stream; false for an unknown command. "merge"
// ends a stroke: the paint layer goes into the hash and is cleared, so the
// hash follows the dabs alone, not the compositing of the commit.
bool Run(const std::string& line, uint64_t& hash) {
  std::istringstream in(line);
  std::string op;
  in >> op;
  int a = 0, b = 0, c = 0, d = 0, e = 0;
  if (op == "tool") {
    float scale;
    int v[10];
    in >> scale;
    for (int& x : v) in >> x;
    CRV_SetTool(scale, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], 0, v[9], 0, "", "", 0);
    return true;
  }
  in >> a >> b >> c >> d >> e;
  if (op == "dab")
    CRV_DrawDabGrit(a, b, c, d, e);
  else if (op == "size")
    CRV_SetSize(a);
  else if (op == "scale")
    CRV_SetScaleSize(a);
  else if (op == "density")
    CRV_SetDensity(a);
  else if (op == "alpha")
    CRV_SetAlpha(a);
  else if (op == "pixcolor")
    CRV_SetPixColorVary(a);
  else if (op == "pixlum")
    CRV_SetPixLumVary(a);
  else if (op == "rotate")
    CRV_SetRotateBrushMode(a, b);
  else if (op == "mix")
    CRV_SetMixMode(a, b);
  else if (op == "color")
    CRV_SetColor(a, b, c);
  else if (op == "image")
    CRV_SetImageBrushMode(a);
  else if (op == "lockblob")
    CRV_SetBlobLocked(a);
  else if (op == "erase")
    CRV_SetEraseModeOn();
  else if (op == "suspend")
    CRV_TempDisableBlend();
  else if (op == "dec")
    CRV_DecDrawingLength();
  else if (op == "maskmaker")
    CRV_SetMaskMakerOn();
  else if (op == "maskrect")
    MaskRect(a, b, c, d, e);
  else if (op == "texture")
    CRV_CreateTexture(a);
  else if (op == "notexture")
    CRV_DeleteTexture();
  else if (op == "blendcount")
    CRV_SetBlendBufferCount(a);
  else if (op == "select")
    CRV_SelectBlendBuffer(a);
  else if (op == "copy")
    CRV_CopyBlendBufferSurface(a, b, c, d);
  else if (op == "mixbuf")
    CRV_MixBlendBufferSurface(a, b, c);
  else if (op == "fillbuf")
    CRV_FillBlendBuffer(0, 0, a, b);
  else if (op == "strip")
    CRV_LoadImageBrushArray(WriteStrip(a, b).c_str());
  else if (op == "frame")
    CRV_CopyFromImageBrushArray(float(a) / 1000.0f);
  else if (op == "tobrush")
    CRV_CopyToImageBrush();
  else if (op == "colorbrush")
    CRV_ColorImageBrush(a, b, c);
  else if (op == "fillbrush")
    CRV_FillImageBrush(a, b, c);
  else if (op == "sizebrush")
    CRV_SizeImageBrush();
  else if (op == "frombrush")
    CRV_CopyFromImageBrush(a);
  else if (op == "rotatebrush")
    CRV_RotateImageBrush(a);
  else if (op == "fromrotated")
    CRV_CopyFromImageBrushRotate(a);
  else if (op == "paint")
    CRV_CreatePaintLayer(a, b, "Normal");
  else if (op == "merge") {
    hash = Fnv(hash, Engine().core.paintLayer.pixels, size_t(kW) * kH * 4);
    CRV_ClearPaintLayer();
  } else if (op == "nopaint")
    CRV_DeletePaintLayer();
  else
    return false;
  return true;
}

struct Replay {
  uint64_t hash;
  int dabs;
  int64_t maskPainted;  // mask values the mask-maker dabs moved off 65535
  int32_t stripFrames;  // of the image brush's frame strip at the end
  int32_t turnedSide;   // of the turned image brush at the end
};

Replay ReplayStream(const char* stream, int threads) {
  CRV_SetThreadCount(threads);
  crv::brush::FreeImageBrushes();
  StartPage();
  std::ifstream file(std::string(CORVANE_TEST_DATA_DIR) + "/strokes/" + stream);
  EXPECT_TRUE(file.good());
  Replay r{14695981039346656037ull, 0, 0, 0, 0};
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    EXPECT_TRUE(Run(line, r.hash)) << line;
    r.dabs += line.rfind("dab ", 0) == 0;
  }
  const size_t pixels = size_t(kW) * kH;
  r.hash = Fnv(r.hash, Engine().core.layers[2].pixels, pixels * 4);
  if (const uint16_t* paint = Engine().core.paintLayer.pixels)
    r.hash = Fnv(r.hash, paint, pixels * 4);
  r.hash = Fnv(r.hash, Engine().mask.mask, pixels);
  for (size_t i = 0; i < pixels; ++i) r.maskPainted += Engine().mask.mask[i] != 65535;
  for (int i = 0; i < Engine().brush.blendBufferCount; ++i)
    r.hash = Fnv(r.hash, Engine().brush.blendBuffers[i].pixels, size_t(kBrush) * kBrush * 4);
  const crv::brush::ImageBrushState& ib = Engine().brush.imageBrush;
  r.stripFrames = ib.stripFrames, r.turnedSide = ib.rotatedWidth;
  if (ib.ImageBrush != nullptr)
    r.hash = Fnv(r.hash, ib.ImageBrush, size_t(ib.imageBrushWidth) * ib.imageBrushHeight * 4);
  if (ib.sizedImageBrush != nullptr)
    r.hash = Fnv(r.hash, ib.sizedImageBrush, size_t(ib.sizedWidth) * ib.sizedHeight * 4);
  if (ib.rotatedImageBrush32 != nullptr)
    r.hash = Fnv8(r.hash, ib.rotatedImageBrush32, size_t(ib.rotatedWidth) * ib.rotatedHeight * 4);
  crv::brush::FreeImageBrushes();
  CRV_DeleteImage();
  CRV_SetThreadCount(0);
  return r;
}

TEST(DabReplay, RecordedStrokesGiveThePinnedHashOnOneAndAllThreads) {
  const Replay one = ReplayStream("replay_brushes.txt", 1);
  EXPECT_EQ(one.dabs, 370);
  EXPECT_GT(one.maskPainted, 2000);
  const Replay all = ReplayStream("replay_brushes.txt", 0);
  const Replay four = ReplayStream("replay_brushes.txt", 4);
  EXPECT_EQ(all.hash, one.hash);
  EXPECT_EQ(four.hash, one.hash);
  EXPECT_EQ(one.hash, 0x0ab087c26ecbfa5cull) << std::hex << "replay hash 0x" << one.hash;
}

TEST(DabReplay, RecordedImageBrushStrokesGiveThePinnedHashOnOneAndAllThreads) {
  const Replay one = ReplayStream("replay_image_brush.txt", 1);
  EXPECT_EQ(one.dabs, 72);
  EXPECT_EQ(one.stripFrames, 6);
  EXPECT_EQ(one.turnedSide, 48);
  const Replay all = ReplayStream("replay_image_brush.txt", 0);
  const Replay four = ReplayStream("replay_image_brush.txt", 4);
  EXPECT_EQ(all.hash, one.hash);
  EXPECT_EQ(four.hash, one.hash);
  EXPECT_EQ(one.hash, 0xcb6af765889370fbull) << std::hex << "replay hash 0x" << one.hash;
}

}  // namespace
