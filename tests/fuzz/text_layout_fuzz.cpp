// Untrusted host text through the text tool: any bytes (invalid UTF-8,
// controls, marks, mixed scripts, many lines) draw inside the box (x, y) ..
// page and nowhere else. Fonts: the DejaVu fonts only, under a fontconfig
// file of the harness's own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/engine_state.h"
#include "corvane.h"

namespace {

constexpr int32_t W = 96, H = 64;
constexpr uint16_t kBack[4] = {0x1111, 0x2222, 0x3333, 0x4444};

void Setup() {
  const std::string conf = "/tmp/corvane-text-fuzz-" + std::to_string(getpid()) + ".conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>"
                         "/usr/share/fonts/truetype/dejavu</dir></fontconfig>\n";
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  CRV_CreateImage(nullptr, W, H, 8, 0);
  CRV_CreateLayer(2, W, H);
  CRV_SetLayer(2);
  CRV_IPLAllocSrcBuffer32();
  CRV_SetTextFontPattern("DejaVu Sans:pixelsize=14");  // loads the configuration
  std::remove(conf.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (Setup(), true);
  (void)ready;
  if (size < 2) return 0;
  const int32_t x = data[0] % 48 - 8, y = data[1] % 40 - 8;
  const bool smooth = (data[0] & 0x80) != 0;
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  text = text.substr(0, text.find('\0'));
  uint16_t* px = crv::Engine().core.layers[2].pixels;
  for (int64_t i = 0; i < int64_t(W) * H; ++i) std::memcpy(px + i * 4, kBack, sizeof kBack);
  CRV_IPLText(1, 2, 3, x, y, 0, 0, 0, 0, text.c_str(), smooth ? 1 : 0);
  for (int32_t row = 0; row < H; ++row)
    for (int32_t col = 0; col < W; ++col)
      if ((row < y || col < x) && std::memcmp(px + (int64_t(row) * W + col) * 4, kBack, 8) != 0)
        std::abort();
  return 0;
}
