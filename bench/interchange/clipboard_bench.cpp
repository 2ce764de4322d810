// Clipboard speed: a 4096 x 4096 copy read by another program (xclip) and a
// paste of xclip's PNG, on an Xvfb server of the benchmark's own; the
// scaled and rotated paste of a 2048 x 2048 image through the in-process
// clipboard. Each reports its ratio to memcpy of the image's bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../../tests/support/xvfb.h"
#include "bench_util.h"
#include "corvane.h"
#include "platform/clipboard/clipboard.h"

namespace {

constexpr int32_t kSide = 4096;

// A painted-looking opaque page: gradients with fine noise.
std::vector<uint8_t> Painted(int32_t side) {
  std::vector<uint8_t> v(size_t(side) * side * 4);
  uint32_t s = 1;
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      uint8_t* p = &v[(size_t(y) * side + x) * 4];
      for (int c = 0; c < 3; ++c) {
        s = s * 1664525u + 1013904223u;
        const int q = (x * 255 / side + y * 128 / side + c * 40) % 256 + int((s >> 24) % 16) - 8;
        p[c] = uint8_t(q < 0 ? 0 : q > 255 ? 255 : q);
      }
      p[3] = 255;
    }
  return v;
}

struct Display {
  crv::test::Xvfb server{"640x480x24"};
  std::string saved;
  bool had = false;
  Display() {
    const char* d = getenv("DISPLAY");
    had = d != nullptr;
    if (had) saved = d;
    if (server.Running()) setenv("DISPLAY", server.Name().c_str(), 1);
  }
  ~Display() {
    crv::platform::clipboard::ReleaseX11();
    if (had)
      setenv("DISPLAY", saved.c_str(), 1);
    else
      unsetenv("DISPLAY");
  }
};

void Page(const std::vector<uint8_t>& px, int32_t side) {
  CRV_CreateImage(nullptr, side, side, 8, 0);
  CRV_CreateLayer(2, side, side);
  CRV_SetLayer(2);
  CRV_LoadRGBA32(px.data(), side * 4, 0);
}

// CRV_ToClipboard, then xclip reads the PNG (what a paste in another program costs).
void X11CopyToAnotherProgram(benchmark::State& state) {
  Display display;
  if (!display.server.Running()) return state.SkipWithError("no Xvfb");
  Page(Painted(kSide), kSide);
  crv::bench::MemcpyReference ref(size_t(kSide) * kSide * 4);
  double refSeconds = 0, opSeconds = 0;
  for (auto _ : state) {
    const double copy = crv::bench::TimeSeconds([] { CRV_ToClipboard(0); });
    const double fetch = crv::bench::TimeSeconds([] {
      crv::test::Finish(crv::test::Spawn(
          {"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, "", "/dev/null"));
    });
    state.counters["copy_ms"] = copy * 1e3;
    state.counters["xclip_read_ms"] = fetch * 1e3;
    state.SetIterationTime(copy + fetch);
    opSeconds += copy + fetch;
    refSeconds += ref.Seconds();
  }
  crv::bench::Report(state, opSeconds, refSeconds, int64_t(kSide) * kSide * 4);
  CRV_DeleteImage();
}
BENCHMARK(X11CopyToAnotherProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// xclip offers a 4096 x 4096 PNG; CRV_FromClipboard reads and decodes it.
void X11PasteFromAnotherProgram(benchmark::State& state) {
  Display display;
  if (!display.server.Running()) return state.SkipWithError("no Xvfb");
  const std::vector<uint8_t> px = Painted(kSide);
  const char* file = "/tmp/corvane_clipboard_bench.png";
  CRV_WriteToFileRGBA32(px.data(), kSide, kSide, file, ".png", 0);
  const pid_t xclip = crv::test::Spawn(
      {"xclip", "-selection", "clipboard", "-t", "image/png", "-i", file, "-quiet"});
  crv::bench::MemcpyReference ref(px.size());
  // Until xclip owns the clipboard, reads fail.
  for (int i = 0; i < 200 && CRV_FromClipboard() == 0; ++i) usleep(10000);
  double refSeconds = 0, opSeconds = 0;
  for (auto _ : state) {
    const double t = crv::bench::TimeSeconds([] { CRV_FromClipboard(); });
    state.SetIterationTime(t);
    opSeconds += t;
    refSeconds += ref.Seconds();
  }
  crv::bench::Report(state, opSeconds, refSeconds, int64_t(px.size()));
  state.counters["ok"] = CRV_GetNewRGBAWidth() == kSide ? 1 : 0;
  CRV_DeleteNewRGBA();
  crv::test::Stop(xclip);
  unlink(file);
}
BENCHMARK(X11PasteFromAnotherProgram)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// CRV_FromClipboardIntoEX2 of a 2048 x 2048 image scaled to 1800 and turned
// by 30 degrees, smooth, the cache cleared each time (the full path).
void EX2ScaleAndRotate2048(benchmark::State& state) {
  const char* d = getenv("DISPLAY");
  const std::string saved = d != nullptr ? d : "";
  unsetenv("DISPLAY");
  const int32_t side = 2048;
  const std::vector<uint8_t> px = Painted(side);
  Page(std::vector<uint8_t>(size_t(side) * side * 4, 0), side);
  CRV_RGBA32ToClipboardRect(px.data(), 0, 0, side, side, 0);
  crv::bench::MemcpyReference ref(px.size());
  double refSeconds = 0, opSeconds = 0;
  for (auto _ : state) {
    CRV_ClearClipEX2Cache();
    const double t = crv::bench::TimeSeconds(
        [] { CRV_FromClipboardIntoEX2(1024, 1024, 1800, 3000, 1, 1, 256, 0, 0); });
    state.SetIterationTime(t);
    opSeconds += t;
    refSeconds += ref.Seconds();
  }
  crv::bench::Report(state, opSeconds, refSeconds, int64_t(px.size()));
  CRV_ClearClipEX2Cache();
  CRV_DeleteImage();
  if (d != nullptr) setenv("DISPLAY", saved.c_str(), 1);
}
BENCHMARK(EX2ScaleAndRotate2048)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
