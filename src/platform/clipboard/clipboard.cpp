// The dispatch between the X11 clipboard and the in-process one, and the
// byte formats both carry.
#include "platform/clipboard/clipboard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/imaging/file_bytes.h"

namespace crv::platform::clipboard {

namespace {

constexpr char kMagic[8] = {'C', 'R', 'V', 'R', 'G', 'B', 'A', '1'};
constexpr size_t kHeaderBytes = 16;

// The in-process clipboard: one image, shared by every caller of the process.
struct InProcess {
  std::mutex mutex;
  imaging::Image image;
};
InProcess& Local() {
  static InProcess local;
  return local;
}

bool usedDisplay = false;

void PutLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

}  // namespace

bool PutInProcess(imaging::Image&& pixels) {
  std::lock_guard<std::mutex> lock(Local().mutex);
  Local().image = std::move(pixels);
  return true;
}

bool GetInProcess(imaging::Image& out) {
  std::lock_guard<std::mutex> lock(Local().mutex);
  const imaging::Image& held = Local().image;
  if (held.pixels == nullptr || held.channels != 4) return false;
  if (!out.Allocate(held.width, held.height, 4)) return false;
  std::memcpy(out.pixels.get(), held.pixels.get(), held.Bytes());
  return true;
}

bool PutImage(imaging::Image&& pixels, bool opaqueForOthers) {
  if (pixels.pixels == nullptr || pixels.channels != 4) return false;
  bool noDisplay = false;
  // The X11 backend only takes the image once it owns the selection.
  if (PutX11(nullptr, std::move(pixels), opaqueForOthers, noDisplay)) {
    usedDisplay = true;
    return true;
  }
  usedDisplay = !noDisplay;
  return noDisplay && PutInProcess(std::move(pixels));
}

bool GetImage(imaging::Image& out, Carrier& carrier, const ReadLimits& limits) {
  bool noDisplay = false;
  const bool got = GetX11(nullptr, out, carrier, limits, noDisplay);
  usedDisplay = !noDisplay;
  if (!noDisplay) return got;
  carrier = Carrier::kEngine;
  return GetInProcess(out);
}

bool LastCallUsedDisplay() { return usedDisplay; }

int64_t EngineImageBytes(const imaging::Image& image) {
  return int64_t(kHeaderBytes) + int64_t(image.width) * image.height * 4;
}

void EncodeEngineImage(const imaging::Image& image, uint8_t* out) {
  std::memcpy(out, kMagic, 8);
  PutLE32(out + 8, uint32_t(image.width));
  PutLE32(out + 12, uint32_t(image.height));
  std::memcpy(out + kHeaderBytes, image.pixels.get(), image.Bytes());
}

bool ParseEngineImage(const uint8_t* data, size_t size, imaging::Image& out) {
  const imaging::ByteSpan b{data, size};
  if (size < kHeaderBytes || std::memcmp(data, kMagic, 8) != 0) return false;
  const int64_t w = b.LE32(8), h = b.LE32(12);
  // The size must agree with the header exactly before anything is allocated.
  if (!imaging::SizeAllowed(w, h) || uint64_t(size - kHeaderBytes) != uint64_t(w * h * 4))
    return false;
  if (!out.Allocate(w, h, 4)) return false;
  std::memcpy(out.pixels.get(), data + kHeaderBytes, out.Bytes());
  return true;
}

bool EncodePng(const uint8_t* rgba, int32_t width, int32_t height, bool opaque,
               std::vector<uint8_t>& out) {
  out.clear();
  char* buffer = nullptr;
  size_t length = 0;
  FILE* stream = open_memstream(&buffer, &length);
  if (stream == nullptr) return false;
  imaging::LineOptions o;
  o.type = imaging::kTypePng;
  o.width = width;
  o.height = height;
  // An opaque image goes out without an alpha channel: smaller and faster.
  o.channels = opaque ? 3 : 4;
  bool ok = false;
  {
    auto writer = imaging::OpenPngStreamWriter(stream, o);
    if (writer) {
      std::vector<uint8_t> rgb(opaque ? size_t(width) * 3 : 0);
      ok = true;
      for (int32_t y = 0; y < height && ok; ++y) {
        const uint8_t* row = rgba + size_t(y) * size_t(width) * 4;
        if (opaque) {
          imaging::ConvertChannels(row, 4, rgb.data(), 3, width);
          row = rgb.data();
        }
        ok = writer->Next(row);
      }
      ok = writer->Finish() && ok;
    }
  }
  // The stream is closed by now, so buffer and length are final.
  if (ok) out.assign(buffer, buffer + length);
  std::free(buffer);
  return ok;
}

}  // namespace crv::platform::clipboard
