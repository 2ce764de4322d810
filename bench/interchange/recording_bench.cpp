// Recording speed on a 1920 x 1080 page: MJPEG and uncompressed AVI frames,
// GIF frames (quantizer on the row pool), and a 10-page PDF of 4096 x 4096
// JPEGs passed through. References timed in the same process: libjpeg-turbo
// encoding the frame directly (MJPEG), memcpy of the frame (AVI, GIF), and
// copying the ten JPEG files (PDF).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>

#include "bench_util.h"
#include "corvane.h"
#include "platform/imaging/file_image.h"

namespace {

namespace fs = std::filesystem;
namespace img = crv::platform::imaging;
constexpr int kW = 1920, kH = 1080;

// A painted-looking page: gradients with +-8 of noise per channel.
std::vector<uint8_t> NoisePage(int w, int h) {
  std::vector<uint8_t> v(size_t(w) * h * 3);
  uint32_t s = 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        s = s * 1664525u + 1013904223u;
        int q = (x * 255 / w + y * 128 / h + c * 40) % 256 + int((s >> 24) % 16) - 8;
        v[(size_t(y) * w + x) * 3 + c] = uint8_t(q < 0 ? 0 : q > 255 ? 255 : q);
      }
  return v;
}

const std::vector<uint8_t>& Frame() {
  static const std::vector<uint8_t> f = NoisePage(kW, kH);
  return f;
}

double BestOf3(const std::function<void()>& f) {
  double best = 1e30;
  for (int i = 0; i < 3; ++i) best = std::min(best, crv::bench::TimeSeconds(f));
  return best;
}

// libjpeg-turbo with its defaults at quality 90, into memory.
void JpegDirect() {
  jpeg_compress_struct c{};
  jpeg_error_mgr e{};
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = kW;
  c.image_height = kH;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = const_cast<uint8_t*>(&Frame()[size_t(c.next_scanline) * kW * 3]);
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  benchmark::DoNotOptimize(out);
  std::free(out);
}

struct Page {
  explicit Page(int threads) {
    CRV_SetThreadCount(threads);
    CRV_CreateImage(nullptr, kW, kH, 16, 0);
  }
  ~Page() {
    CRV_CloseAVI();
    CRV_CloseGIF();
    CRV_SetAVICodec(1, 90);
    CRV_DeleteImage();
    CRV_SetThreadCount(0);
  }
};

void FrameCounters(benchmark::State& state, double seconds, int64_t frames, double reference) {
  state.counters["ms_per_frame"] = seconds * 1e3 / double(frames);
  state.counters["fps"] = double(frames) / seconds;
  state.counters["ratio"] = seconds / double(frames) / reference;
  state.counters["reference_ms"] = reference * 1e3;
}

// One thread: the MJPEG encoder never uses the pool.
void AviMjpegFrame(benchmark::State& state) {
  const double reference = BestOf3(JpegDirect);
  Page page(1);
  CRV_SetAVICodec(1, 90);
  CRV_CreateAVI("/tmp/crv_bench_rec.avi", 33);
  int64_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    seconds += crv::bench::TimeSeconds([] { CRV_WriteAVI_RGB24(Frame().data(), kW, kH); });
    ++frames;
  }
  CRV_CloseAVI();
  FrameCounters(state, seconds, frames, reference);
  state.counters["file_MB"] = double(fs::file_size("/tmp/crv_bench_rec.avi")) / 1e6;
  fs::remove("/tmp/crv_bench_rec.avi");
}
BENCHMARK(AviMjpegFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

void AviUncompressedFrame(benchmark::State& state) {
  crv::bench::MemcpyReference copy(Frame().size());
  const double reference = BestOf3([&] { copy.Seconds(); });
  Page page(1);
  CRV_SetAVICodec(0, 90);
  CRV_CreateAVI("/tmp/crv_bench_rec.avi", 33);
  int64_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    seconds += crv::bench::TimeSeconds([] { CRV_WriteAVI_RGB24(Frame().data(), kW, kH); });
    ++frames;
  }
  CRV_CloseAVI();
  FrameCounters(state, seconds, frames, reference);
  fs::remove("/tmp/crv_bench_rec.avi");
}
BENCHMARK(AviUncompressedFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

// Argument: threads (0 = the whole pool).
void GifFrame(benchmark::State& state) {
  crv::bench::MemcpyReference copy(Frame().size());
  const double reference = BestOf3([&] { copy.Seconds(); });
  Page page(int(state.range(0)));
  CRV_CreateGIF("/tmp/crv_bench_rec.gif", 100, nullptr);
  int64_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    seconds += crv::bench::TimeSeconds([] { CRV_WriteGIF_RGB24(Frame().data(), kW, kH); });
    ++frames;
  }
  CRV_CloseGIF();
  FrameCounters(state, seconds, frames, reference);
  state.counters["threads"] = CRV_GetThreadCount();
  fs::remove("/tmp/crv_bench_rec.gif");
}
BENCHMARK(GifFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Ten 4096 x 4096 JPEG pages: the files are copied in before each run (the
// export deletes them), and the copy of the same bytes is the reference.
void Pdf10Jpeg4096(benchmark::State& state) {
  const std::string dir = "/tmp/crv_bench_pdf";
  fs::create_directories(dir);
  const std::string master = dir + "/master.jpg";
  {
    const auto big = NoisePage(4096, 4096);
    img::WriteJpeg(master.c_str(), big.data(), 4096, 4096, 90, false, 96);
  }
  auto copyIn = [&] {
    for (int k = 0; k < 10; ++k)
      fs::copy_file(master, dir + "/p" + std::to_string(k) + ".jpg",
                    fs::copy_options::overwrite_existing);
  };
  const double reference = BestOf3(copyIn);
  double seconds = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    copyIn();
    seconds += crv::bench::TimeSeconds([&] {
      CRV_I2PDF_Reset();
      for (int k = 0; k < 10; ++k)
        CRV_I2PDF_AddImage((dir + "/p" + std::to_string(k) + ".jpg").c_str());
      CRV_I2PDF_MakePDF((dir + "/out.pdf").c_str());
    });
    ++runs;
  }
  state.counters["pdf_s"] = seconds / double(runs);
  state.counters["ratio"] = seconds / double(runs) / reference;
  state.counters["copy_s"] = reference;
  state.counters["pdf_MB"] = double(fs::file_size(dir + "/out.pdf")) / 1e6;
  fs::remove_all(dir);
}
BENCHMARK(Pdf10Jpeg4096)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
