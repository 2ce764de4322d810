// Reading a 4096 x 4096 file into the import buffer, against the decoder
// called directly in the same run: libjpeg-turbo decoding the same JPEG
// straight to RGBA (JCS_EXT_RGBA), libpng reading the same PNG to RGBA8 (its
// filler transform), each into a fresh block as a reader returning an image
// needs. Reported per thread count of the engine's row pool:
//   read_ratio       CRV_ReadFromFile / direct decode
//   read_copy_ratio  CRV_ReadFromFile + CRV_GetNewRGBA32 into the host's buffer / direct decode
// The two sides alternate and each keeps its best of seven, so load on the
// machine moves both alike. Before timing, the import is checked byte for byte
// against the direct decode.
#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>

#include "corvane.h"
#include "platform/imaging/file_image.h"

namespace {

namespace img = crv::platform::imaging;
constexpr int kSide = 4096;
constexpr size_t kRgbaBytes = size_t(kSide) * kSide * 4;
const std::string kJpegFile = "/tmp/crv_bench_read.jpg";
const std::string kPngFile = "/tmp/crv_bench_read.png";

// A photo-like page: gradients with +-8 of noise per channel.
std::vector<uint8_t> Photo() {
  std::vector<uint8_t> v(size_t(kSide) * kSide * 3);
  uint32_t s = 7;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      for (int c = 0; c < 3; ++c) {
        s = s * 1664525u + 1013904223u;
        const int q = (x * 255 / kSide + y * 128 / kSide + c * 40) % 256 + int((s >> 24) % 16) - 8;
        v[(size_t(y) * kSide + x) * 3 + c] = uint8_t(std::clamp(q, 0, 255));
      }
  return v;
}

// The files once: a quality 90, 4:2:0 JPEG (libjpeg-turbo's defaults) and an RGB PNG.
void WriteFiles() {
  static bool written = false;
  if (written) return;
  written = true;
  const std::vector<uint8_t> px = Photo();
  img::WritePng(kPngFile.c_str(), px.data(), kSide, kSide, 3, 0);
  jpeg_compress_struct c{};
  jpeg_error_mgr e{};
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  FILE* f = std::fopen(kJpegFile.c_str(), "wb");
  jpeg_stdio_dest(&c, f);
  c.image_width = c.image_height = kSide;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = const_cast<uint8_t*>(&px[size_t(c.next_scanline) * kSide * 3]);
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

struct FreeBlock {
  void operator()(uint8_t* p) const { std::free(p); }
};
using Block = std::unique_ptr<uint8_t, FreeBlock>;

// The direct decoders' output block: plain malloc as most hosts would, or
// placed like the engine's large blocks (2 MB aligned, transparent huge pages
// asked for), which takes the page faults out of the comparison.
bool gHugePages = false;
Block NewBlock() {
  if (!gHugePages) return Block(static_cast<uint8_t*>(std::malloc(kRgbaBytes)));
  constexpr size_t kHuge = size_t(2) << 20;
  void* p = std::aligned_alloc(kHuge, (kRgbaBytes + kHuge - 1) & ~(kHuge - 1));
  madvise(p, kRgbaBytes, MADV_HUGEPAGE);
  return Block(static_cast<uint8_t*>(p));
}

Block JpegDirect() {
  jpeg_decompress_struct d{};
  jpeg_error_mgr e{};
  d.err = jpeg_std_error(&e);
  jpeg_create_decompress(&d);
  FILE* f = std::fopen(kJpegFile.c_str(), "rb");
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&d);
  Block out = NewBlock();
  while (d.output_scanline < d.output_height) {
    JSAMPROW r = out.get() + size_t(d.output_scanline) * kSide * 4;
    jpeg_read_scanlines(&d, &r, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(f);
  return out;
}

Block PngDirect() {
  FILE* f = std::fopen(kPngFile.c_str(), "rb");
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop i = png_create_info_struct(p);
  png_init_io(p, f);
  png_read_info(p, i);
  png_set_filler(p, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(p, i);
  Block out = NewBlock();
  std::vector<png_bytep> rows(kSide);
  for (int y = 0; y < kSide; ++y) rows[size_t(y)] = out.get() + size_t(y) * kSide * 4;
  png_read_image(p, rows.data());
  png_destroy_read_struct(&p, &i, nullptr);
  std::fclose(f);
  return out;
}

double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void ReadCase(benchmark::State& state, const std::string& file, Block (*direct)()) {
  WriteFiles();
  CRV_SetThreadCount(int32_t(state.range(0)));
  gHugePages = state.range(1) != 0;
  std::vector<uint8_t> host(kRgbaBytes, 1);  // the host's buffer, already touched
  // Results unchanged: the import buffer holds what the direct decoder gives.
  const Block reference = direct();
  CRV_ReadFromFile(file.c_str());
  CRV_GetNewRGBA32(host.data());
  if (CRV_GetNewRGBAWidth() != kSide || CRV_GetNewRGBAHeight() != kSide ||
      std::memcmp(host.data(), reference.get(), kRgbaBytes) != 0)
    state.SkipWithError("the import differs from the direct decode");
  double best[3] = {1e30, 1e30, 1e30};
  for (auto _ : state) {
    for (int round = 0; round < 7; ++round) {
      best[0] = std::min(best[0], Seconds([&] { benchmark::DoNotOptimize(direct().get()); }));
      best[1] = std::min(best[1], Seconds([&] { CRV_ReadFromFile(file.c_str()); }));
      best[2] = std::min(best[2], Seconds([&] {
                           CRV_ReadFromFile(file.c_str());
                           CRV_GetNewRGBA32(host.data());
                         }));
    }
  }
  CRV_DeleteNewRGBA();
  CRV_SetThreadCount(0);
  state.counters["direct_ms"] = best[0] * 1e3;
  state.counters["read_ms"] = best[1] * 1e3;
  state.counters["read_ratio"] = best[1] / best[0];
  state.counters["read_copy_ratio"] = best[2] / best[0];
}

void ReadJpegIntoImport(benchmark::State& state) { ReadCase(state, kJpegFile, &JpegDirect); }
void ReadPngIntoImport(benchmark::State& state) { ReadCase(state, kPngFile, &PngDirect); }

// threads: the engine's row pool (0 = all cores); huge: the direct block's placement.
BENCHMARK(ReadJpegIntoImport)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"threads", "huge"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(ReadPngIntoImport)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"threads", "huge"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
