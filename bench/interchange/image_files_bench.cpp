// 4096 x 4096 file speed: our PNG and JPEG paths against libpng and
// libjpeg-turbo called directly with their defaults, in the same run. Each
// benchmark reports ratio = ours / direct; the direct call is timed once (best
// of three) in this process. Page saving reports the peak memory above the page.
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>

#include "core/engine_state.h"
#include "core/layers.h"
#include "corvane.h"
#include "platform/imaging/file_image.h"

namespace {

namespace img = crv::platform::imaging;
// Fixes the page at 48 MiB of RGB24 (4096 * 4096 * 3 bytes). The direct readers size their buffers
// from it and not from the file.
constexpr int kSide = 4096;

// A painted-looking page with fine noise: gradients plus +-8 of noise per channel.
const std::vector<uint8_t>& NoisePage() {
  // Built once on the first call and shared after that. That call may fall inside a timed run, but
  // Seconds keeps the fastest of three, so the generation drops out.
  static std::vector<uint8_t> px = [] {
    std::vector<uint8_t> v(size_t(kSide) * kSide * 3);
    uint32_t s = 1;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        for (int c = 0; c < 3; ++c) {
          s = s * 1664525u + 1013904223u;
          // The gradient wraps at 256 and the noise adds -8..7, so q spans -8..262 and needs the
          // clamp below. At x = y = 4095, c = 2 the gradient is (254 + 127 + 80) % 256 = 205.
          int q = (x * 255 / kSide + y * 128 / kSide + c * 40) % 256 + int((s >> 24) % 16) - 8;
          v[(size_t(y) * kSide + x) * 3 + c] = uint8_t(q < 0 ? 0 : q > 255 ? 255 : q);
        }
    return v;
  }();
  return px;
}

// Runs f three times and keeps the fastest, which drops first-call costs. f must be repeatable:
// the writers overwrite the same file each time.
double Seconds(const std::function<void()>& f) {
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

long FileSize(const std::string& f) {
  std::ifstream in(f, std::ios::binary | std::ios::ate);
  // The stream opens at its end, so the position is the size; a file that cannot be opened gives
  // -1.
  return long(in.tellg());
}

const std::string kLibpngFile = "/tmp/crv_bench_libpng.png";
const std::string kOursFile = "/tmp/crv_bench_ours.png";
const std::string kJpegDirect = "/tmp/crv_bench_direct.jpg";
const std::string kJpegOurs = "/tmp/crv_bench_ours.jpg";

void LibpngWrite() {
  FILE* f = std::fopen(kLibpngFile.c_str(), "wb");
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop i = png_create_info_struct(p);
  png_init_io(p, f);
  // The three zeros select no interlacing and the standard compression and filter methods.
  png_set_IHDR(p, i, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, 0, 0, 0);
  png_write_info(p, i);
  for (int y = 0; y < kSide; ++y)
    png_write_row(p, &NoisePage()[size_t(y) * kSide * 3]);
  png_write_end(p, i);
  png_destroy_write_struct(&p, &i);
  std::fclose(f);
}

// No transforms are requested, so rows arrive as stored: the file must be 8-bit RGB of kSide x
// kSide, as LibpngWrite makes it, to fit out.
void LibpngRead(const std::string& file, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(file.c_str(), "rb");
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop i = png_create_info_struct(p);
  png_init_io(p, f);
  png_read_info(p, i);
  out.resize(size_t(kSide) * kSide * 3);
  std::vector<png_bytep> rows(kSide);
  // The row pointers point into out, so out must have its final size before this line.
  for (int y = 0; y < kSide; ++y) rows[size_t(y)] = &out[size_t(y) * kSide * 3];
  png_read_image(p, rows.data());
  png_destroy_read_struct(&p, &i, nullptr);
  std::fclose(f);
}

void JpegWriteDirect() {
  jpeg_compress_struct c{};
  jpeg_error_mgr e{};
  // The error manager has to be in place before jpeg_create_compress, which reports through it.
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  FILE* f = std::fopen(kJpegDirect.c_str(), "wb");
  jpeg_stdio_dest(&c, f);
  c.image_width = c.image_height = kSide;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; quality and sampling follow
  // because this call would overwrite them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 97, TRUE);
  // Sampling 1 x 1 keeps chroma at full resolution, where the default would halve it both ways.
  for (int k = 0; k < 3; ++k) c.comp_info[k].h_samp_factor = c.comp_info[k].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = const_cast<uint8_t*>(&NoisePage()[size_t(c.next_scanline) * kSide * 3]);
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

void JpegReadDirect(std::vector<uint8_t>& out) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr e{};
  d.err = jpeg_std_error(&e);
  jpeg_create_decompress(&d);
  FILE* f = std::fopen(kJpegDirect.c_str(), "rb");
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  // Set after the header, which picks a default output space, and before the start call, which
  // acts on it.
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  out.resize(size_t(kSide) * kSide * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW r = &out[size_t(d.output_scanline) * kSide * 3];
    jpeg_read_scanlines(&d, &r, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(f);
}

// Times the libpng writer once per process, so both thread settings compare with the same number.
// It also leaves kLibpngFile on disk, which PngWrite needs for its sizes and PngRead as input.
const double& LibpngWriteSeconds() {
  static double s = Seconds(LibpngWrite);
  return s;
}

void PngWrite(benchmark::State& state) {
  const double reference = LibpngWriteSeconds();
  CRV_SetThreadCount(int32_t(state.range(0)));
  for (auto _ : state)
    img::WritePng(kOursFile.c_str(), NoisePage().data(), kSide, kSide, 3, 11811);
  // The ratio comes from this separate best of three, taken like the reference, and not from the
  // loop above. It must run before the thread count is reset.
  const double ours = Seconds([] {
    img::WritePng(kOursFile.c_str(), NoisePage().data(), kSide, kSide, 3, 11811);
  });
  CRV_SetThreadCount(0);
  state.counters["ratio"] = ours / reference;
  state.counters["libpng_s"] = reference;
  state.counters["size_ratio"] = double(FileSize(kOursFile)) / double(FileSize(kLibpngFile));
  state.counters["bytes"] = double(FileSize(kOursFile));
  state.counters["libpng_bytes"] = double(FileSize(kLibpngFile));
}
BENCHMARK(PngWrite)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(2);

void PngRead(benchmark::State& state) {
  // Called for the file it leaves; the time is not used here.
  LibpngWriteSeconds();
  // A fresh output buffer per call, as a reader that returns an image needs.
  const double reference = Seconds([&] {
    std::vector<uint8_t> direct;
    LibpngRead(kLibpngFile, direct);
  });
  // The source and image are locals, so opening, allocation and destruction all count, like the
  // vector in the direct run.
  auto ours = [] {
    img::Source s;
    img::Image out;
    img::OpenSource(kLibpngFile.c_str(), s);
    img::ReadImage(s, 3, out);
    benchmark::DoNotOptimize(out.pixels.get());
  };
  for (auto _ : state) ours();
  state.counters["ratio"] = Seconds(ours) / reference;
  state.counters["libpng_s"] = reference;
}
BENCHMARK(PngRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void JpegWrite(benchmark::State& state) {
  const double reference = Seconds(JpegWriteDirect);
  auto ours = [] {
    img::WriteJpeg(kJpegOurs.c_str(), NoisePage().data(), kSide, kSide, 97, true, 300);
  };
  for (auto _ : state) ours();
  state.counters["ratio"] = Seconds(ours) / reference;
  state.counters["direct_s"] = reference;
}
BENCHMARK(JpegWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void JpegRead(benchmark::State& state) {
  // Writes the input untimed, so this benchmark also works when JpegWrite is filtered out.
  JpegWriteDirect();
  const double reference = Seconds([&] {
    std::vector<uint8_t> direct;
    JpegReadDirect(direct);
  });
  auto ours = [] {
    img::Source s;
    img::Image out;
    img::OpenSource(kJpegDirect.c_str(), s);
    img::ReadImage(s, 3, out);
    benchmark::DoNotOptimize(out.pixels.get());
  };
  for (auto _ : state) ours();
  state.counters["ratio"] = Seconds(ours) / reference;
  state.counters["direct_s"] = reference;
}
BENCHMARK(JpegRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// Matches key as a line prefix and parses what follows: stol skips the blanks and stops at the
// unit, so "VmRSS:   2048 kB" gives 2048. Without a matching line the result is -1.
long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  return -1;
}

// A 4-layer page (base plus three Normal layers at 60% with noisy alpha)
// saved as PNG; peak_above_page_MB is the resident high-water mark during the
// save minus the resident size before it.
void SavePagePng(benchmark::State& state) {
  CRV_CreateImage(nullptr, kSide, kSide, 64, 0);
  for (int layer = 1; layer <= 4; ++layer) {
    CRV_CreateLayer(layer, kSide, kSide);
    CRV_SetLayerOptions(layer, 1, 0, layer == 1 ? 100 : 60, "Normal");
    uint16_t* p = crv::core::Slot(layer)->pixels;
    // Seeding with the layer number gives each layer its own alpha noise.
    uint32_t s = uint32_t(layer);
    for (size_t i = 0; i < size_t(kSide) * kSide; ++i) {
      const uint8_t* src = &NoisePage()[i * 3];
      s = s * 1664525u + 1013904223u;
      // Rotating the channels makes layers differ in colour: layer 1 stores G, B, R of the noise
      // page, layer 2 B, R, G, layer 3 R, G, B, and layer 4 repeats layer 1.
      p[i * 4] = uint16_t(src[(layer + 0) % 3] << 8);
      p[i * 4 + 1] = uint16_t(src[(layer + 1) % 3] << 8);
      p[i * 4 + 2] = uint16_t(src[(layer + 2) % 3] << 8);
      p[i * 4 + 3] = layer == 1 ? 65280 : uint16_t((s >> 24) << 8);
    }
  }
  const std::string file = "/tmp/crv_bench_page.png";
  long peakAbove = 0;
  for (auto _ : state) {
    const long before = StatusKb("VmRSS:");
    // The temporary stream closes at the end of this statement, so the reset reaches the kernel
    // before the save starts.
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the high-water mark
    CRV_SavePageToFileRGB24(file.c_str(), ".png", 300);
    peakAbove = std::max(peakAbove, StatusKb("VmHWM:") - before);
  }
  state.counters["peak_above_page_MB"] = double(peakAbove) / 1024.0;
  // 4096 * 4096 pixels * 8 bytes * 4 layers = 512.
  state.counters["page_MB"] = double(kSide) * kSide * 8 * 4 / 1048576.0;
  state.counters["bytes"] = double(FileSize(file));
  CRV_DeleteImage();
}
BENCHMARK(SavePagePng)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
