/*
 * Scans a page into an RGBA image through the SANE library, which is loaded at run time so that a
 * machine without it simply has no scanner. Acquire opens the selected or first device, applies
 * the options, then starts, reads and stores up to three frames into one image. The library state,
 * device list and selection are shared by the public functions; Load brings the library up on
 * demand, and Shutdown resets the state so that a later call can start it again.
 */
#include "platform/scanner/scanner.h"

#include <dlfcn.h>
#include <poll.h>
#include <sane/sane.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace crv::platform::scanner {
namespace {

// The library's entry points, looked up by name.
struct Sane {
  void* library = nullptr;
  // Kept apart from library because sane_init can fail, or Shutdown can end the session, while the
  // library stays loaded. Load then only has to call init again.
  bool initialised = false;
  SANE_Status (*init)(SANE_Int*, SANE_Auth_Callback) = nullptr;
  void (*exit)() = nullptr;
  SANE_Status (*getDevices)(const SANE_Device***, SANE_Bool) = nullptr;
  SANE_Status (*open)(SANE_String_Const, SANE_Handle*) = nullptr;
  void (*close)(SANE_Handle) = nullptr;
  const SANE_Option_Descriptor* (*getOption)(SANE_Handle, SANE_Int) = nullptr;
  SANE_Status (*control)(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*) = nullptr;
  SANE_Status (*getParameters)(SANE_Handle, SANE_Parameters*) = nullptr;
  SANE_Status (*start)(SANE_Handle) = nullptr;
  SANE_Status (*read)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*) = nullptr;
  void (*cancel)(SANE_Handle) = nullptr;
  SANE_Status (*setIoMode)(SANE_Handle, SANE_Bool) = nullptr;
  SANE_Status (*getSelectFd)(SANE_Handle, SANE_Int*) = nullptr;
};

// How long a device may send nothing before the scan is given up (a lamp
// warming up takes tens of seconds; a backend that stopped would hang the host).
constexpr int kSilenceMs = 60 * 1000;

// Taken by the public functions that load SANE or change the state below. It is not recursive, so
// Load, CachedDevices and the other helpers must not lock it themselves; they count on the caller
// holding it.
std::mutex saneMutex;
Sane sane;
bool devicesCached = false;
std::vector<std::string> deviceCache;
std::string selected;

template <class F>
bool Bind(F& fn, const char* name) {
  fn = reinterpret_cast<F>(dlsym(sane.library, name));
  return fn != nullptr;
}

bool Load() {
  if (sane.initialised) return true;
  if (sane.library == nullptr) {
    sane.library = dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
    if (sane.library == nullptr) return false;
    const bool bound =
        Bind(sane.init, "sane_init") && Bind(sane.exit, "sane_exit") &&
        Bind(sane.getDevices, "sane_get_devices") && Bind(sane.open, "sane_open") &&
        Bind(sane.close, "sane_close") && Bind(sane.getOption, "sane_get_option_descriptor") &&
        Bind(sane.control, "sane_control_option") &&
        Bind(sane.getParameters, "sane_get_parameters") && Bind(sane.start, "sane_start") &&
        Bind(sane.read, "sane_read") && Bind(sane.cancel, "sane_cancel") &&
        Bind(sane.setIoMode, "sane_set_io_mode") && Bind(sane.getSelectFd, "sane_get_select_fd");
    // One missing entry point rejects the whole library. The reset to an empty Sane drops the
    // pointers already bound, which would dangle after dlclose, and makes the next Load try from
    // the beginning.
    if (!bound) {
      dlclose(sane.library);
      sane = Sane{};
      return false;
    }
  }
  SANE_Int version = 0;
  sane.initialised = sane.init(&version, nullptr) == SANE_STATUS_GOOD;
  return sane.initialised;
}

// Returns the shared list, so the reference is for use under the lock. An empty result is cached
// too: a scanner plugged in later shows up only after a refresh or a Shutdown.
const std::vector<std::string>& CachedDevices(bool refresh) {
  if (!Load()) {
    deviceCache.clear();
    return deviceCache;
  }
  if (devicesCached && !refresh) return deviceCache;
  deviceCache.clear();
  const SANE_Device** list = nullptr;
  // SANE_FALSE asks for network devices as well as local ones. The names are copied because the
  // list belongs to the library and holds only until the next query.
  if (sane.getDevices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list != nullptr)
    for (int i = 0; list[i] != nullptr && i < 256; ++i)
      if (list[i]->name != nullptr) deviceCache.emplace_back(list[i]->name);
  devicesCached = true;
  return deviceCache;
}

// Closes the device (after cancelling any scan) when it goes out of scope.
class OpenDevice {
 public:
  explicit OpenDevice(const std::string& name) {
    if (sane.open(name.c_str(), &handle_) != SANE_STATUS_GOOD) handle_ = nullptr;
  }
  ~OpenDevice() {
    if (handle_ != nullptr) {
      // SANE expects sane_cancel once a scan is over, even after the last frame was read, so it
      // runs on success and failure alike.
      sane.cancel(handle_);
      sane.close(handle_);
    }
  }
  OpenDevice(const OpenDevice&) = delete;
  OpenDevice& operator=(const OpenDevice&) = delete;
  SANE_Handle get() const { return handle_; }

 private:
  SANE_Handle handle_ = nullptr;
};

// Sets the named option from its text value; false when the device has no
// such settable option or refuses the value.
bool SetOption(SANE_Handle h, const Option& option) {
  // Option 0 holds the number of options, itself included, so the search for a name starts at 1.
  // Descriptors are fetched afresh on each call because setting one option can make others active
  // or inactive; the order in which options are applied therefore matters.
  SANE_Int count = 0;
  if (sane.control(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return false;
  for (SANE_Int i = 1; i < std::min<SANE_Int>(count, 4096); ++i) {
    const SANE_Option_Descriptor* d = sane.getOption(h, i);
    if (d == nullptr || d->name == nullptr || option.name != d->name) continue;
    if (!SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) return false;
    SANE_Int info = 0;
    switch (d->type) {
      case SANE_TYPE_BOOL: {
        // Any other text, such as "on", counts as false and is still sent to the device.
        SANE_Bool v = option.value == "yes" || option.value == "true" || option.value == "1";
        return sane.control(h, i, SANE_ACTION_SET_VALUE, &v, &info) == SANE_STATUS_GOOD;
      }
      case SANE_TYPE_INT: {
        SANE_Int v = static_cast<SANE_Int>(std::strtol(option.value.c_str(), nullptr, 10));
        // The option must be a single word, since the device would read past v for an array. Text
        // without a leading number parses as 0.
        return d->size == sizeof(SANE_Word) &&
               sane.control(h, i, SANE_ACTION_SET_VALUE, &v, &info) == SANE_STATUS_GOOD;
      }
      case SANE_TYPE_FIXED: {
        // SANE_Fixed has 16 fraction bits, so "1.5" is sent as 98304.
        SANE_Fixed v = SANE_FIX(std::strtod(option.value.c_str(), nullptr));
        return d->size == sizeof(SANE_Word) &&
               sane.control(h, i, SANE_ACTION_SET_VALUE, &v, &info) == SANE_STATUS_GOOD;
      }
      case SANE_TYPE_STRING: {
        if (d->size <= 0 || d->size > 65536) return false;
        // The buffer has the full size the descriptor states and starts as zeros. Copying at most
        // size - 1 characters keeps the last byte as terminator, so a longer value is cut.
        std::vector<char> v(size_t(d->size), '\0');
        std::strncpy(v.data(), option.value.c_str(), v.size() - 1);
        return sane.control(h, i, SANE_ACTION_SET_VALUE, v.data(), &info) == SANE_STATUS_GOOD;
      }
      default:
        return false;
    }
  }
  return false;
}

bool ToShape(const SANE_Parameters& p, FrameShape& shape) {
  switch (p.format) {
    case SANE_FRAME_GRAY:
      shape.format = Frame::Gray;
      break;
    case SANE_FRAME_RGB:
      shape.format = Frame::Rgb;
      break;
    case SANE_FRAME_RED:
      shape.format = Frame::Red;
      break;
    case SANE_FRAME_GREEN:
      shape.format = Frame::Green;
      break;
    case SANE_FRAME_BLUE:
      shape.format = Frame::Blue;
      break;
    default:
      return false;
  }
  shape.bytesPerLine = p.bytes_per_line;
  shape.pixelsPerLine = p.pixels_per_line;
  // SANE gives -1 here when the length is not known in advance, as with a hand-held scanner;
  // ReadFrame and StoreFrame both allow for it.
  shape.lines = p.lines;
  shape.depth = p.depth;
  return true;
}

// Reads one frame to its end, within the size limit.
SANE_Status ReadFrame(SANE_Handle h, const FrameShape& shape, std::vector<uint8_t>& data) {
  // -1 stands for an unknown length: nothing is reserved and the limit alone bounds the data. A
  // known length over the limit is refused before any byte is read.
  const int64_t expected =
      shape.lines > 0 ? int64_t(shape.lines) * shape.bytesPerLine : int64_t(-1);
  const int64_t limit =
      std::min<int64_t>(kMaxFrameBytes, int64_t(kMaxSide) * std::max(shape.bytesPerLine, 1));
  if (expected > limit) return SANE_STATUS_NO_MEM;
  data.clear();
  if (expected > 0) data.reserve(size_t(expected));
  // Non-blocking reads where the backend offers them, so a silent device
  // ends the scan instead of blocking the host for ever.
  SANE_Int fd = -1;
  const bool waitable = sane.setIoMode(h, SANE_TRUE) == SANE_STATUS_GOOD &&
                        sane.getSelectFd(h, &fd) == SANE_STATUS_GOOD && fd >= 0;
  // The switch to non-blocking may have worked while no descriptor was to be had. Going back to
  // blocking mode avoids spinning on empty reads with nothing to wait on.
  if (!waitable) sane.setIoMode(h, SANE_FALSE);
  SANE_Byte chunk[64 * 1024];
  for (;;) {
    SANE_Int got = 0;
    const SANE_Status status = sane.read(h, chunk, sizeof chunk, &got);
    if (status == SANE_STATUS_EOF) return SANE_STATUS_GOOD;
    if (status != SANE_STATUS_GOOD) return status;
    if (got == 0 && waitable) {
      pollfd ready{fd, POLLIN, 0};
      // The wait starts anew at each empty read, so this bounds one silence and not the length of
      // the scan.
      if (poll(&ready, 1, kSilenceMs) == 0) return SANE_STATUS_IO_ERROR;
      continue;
    }
    if (got < 0 || got > SANE_Int(sizeof chunk)) return SANE_STATUS_IO_ERROR;
    if (int64_t(data.size()) + got > limit) return SANE_STATUS_NO_MEM;
    data.insert(data.end(), chunk, chunk + got);
  }
}

// One sample of channel c (0 for grey) of pixel x, as 8 bits.
uint8_t Sample(const uint8_t* line, int32_t x, int32_t c, int32_t channels, int32_t depth) {
  // Samples are interleaved by pixel. For x = 2, c = 1 in one-bit colour the index is 7, which is
  // the lowest bit of byte 0, as the highest bit comes first.
  const int64_t index = int64_t(x) * channels + c;
  switch (depth) {
    case 1: {
      const bool bit = (line[index >> 3] & (0x80 >> (index & 7))) != 0;
      // Grey: a set bit is black; colour: a set bit is the full channel.
      return channels == 1 ? (bit ? 0 : 255) : (bit ? 255 : 0);
    }
    case 16: {
      uint16_t v;
      std::memcpy(&v, line + index * 2, 2);  // the machine's byte order
      return static_cast<uint8_t>(v >> 8);
    }
    default:
      return line[index];
  }
}

}  // namespace

bool StoreFrame(const FrameShape& shape, const std::vector<uint8_t>& data, Image& image) {
  if (shape.depth != 1 && shape.depth != 8 && shape.depth != 16) return false;
  const int32_t channels = shape.format == Frame::Rgb ? 3 : 1;
  const int32_t width = shape.pixelsPerLine;
  if (width <= 0 || width > kMaxSide || shape.bytesPerLine <= 0) return false;
  // Compared in bits and in 64-bit arithmetic. A colour line of 10 pixels at depth 1 needs 30
  // bits, so 4 bytes pass and 3 do not. This keeps Sample inside the line.
  if (int64_t(shape.bytesPerLine) * 8 < int64_t(width) * channels * shape.depth) return false;
  // Goes by the bytes that arrived, so a short scan gives a shorter image and a partial last line
  // is dropped.
  int64_t lines = int64_t(data.size()) / shape.bytesPerLine;
  if (shape.lines >= 0) lines = std::min<int64_t>(lines, shape.lines);
  if (lines <= 0 || lines > kMaxSide) return false;
  // The first frame fixes the size and makes every pixel opaque black. Later colour passes fill in
  // their own channel and must have the same width.
  if (image.rgba.empty()) {
    image.width = width;
    image.height = static_cast<int32_t>(lines);
    image.rgba.assign(size_t(width) * size_t(lines) * 4, 0);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  } else if (image.width != width) {
    return false;
  }
  // A later pass may be longer or shorter than the first: extra lines are ignored, and missing
  // ones leave that channel at 0.
  const int32_t rows = static_cast<int32_t>(std::min<int64_t>(lines, image.height));
  int32_t first = 0, count = 3;  // the channels this frame writes
  if (shape.format == Frame::Red) first = 0, count = 1;
  if (shape.format == Frame::Green) first = 1, count = 1;
  if (shape.format == Frame::Blue) first = 2, count = 1;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* line = data.data() + size_t(y) * size_t(shape.bytesPerLine);
    uint8_t* out = image.rgba.data() + size_t(y) * size_t(width) * 4;
    // A grey frame writes its one sample to all three channels; a red, green or blue frame writes
    // only its own. Alpha is not touched.
    for (int32_t x = 0; x < width; ++x)
      for (int32_t c = first; c < first + count; ++c)
        out[x * 4 + c] = Sample(line, x, channels == 3 ? c : 0, channels, shape.depth);
  }
  return true;
}

bool Available() {
  std::lock_guard lock(saneMutex);
  return Load();
}

std::vector<std::string> Devices(bool refresh) {
  // The result is a copy made while the lock is held, so the caller can keep it.
  std::lock_guard lock(saneMutex);
  return CachedDevices(refresh);
}

bool Select(std::string_view name) {
  std::lock_guard lock(saneMutex);
  const std::vector<std::string>& devices = CachedDevices(false);
  if (devices.empty()) return false;
  // An empty name picks the first device. An unknown name leaves the earlier selection as it was.
  if (name.empty()) {
    selected = devices.front();
    return true;
  }
  if (std::find(devices.begin(), devices.end(), name) == devices.end()) return false;
  selected = std::string(name);
  return true;
}

const std::string& Selected() { return selected; }

bool Acquire(Image& out, const std::vector<Option>& options, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  std::lock_guard lock(saneMutex);
  const std::vector<std::string>& devices = CachedDevices(false);
  if (devices.empty()) return fail("no scanner");
  const std::string name = selected.empty() ? devices.front() : selected;
  // Declared after the lock, so the device is closed before another thread can get in.
  OpenDevice device(name);
  if (device.get() == nullptr) return fail("cannot open the scanner");
  SetOption(device.get(), {"mode", "Color"});  // a grey-only device keeps its own mode
  for (const Option& option : options)
    if (!SetOption(device.get(), option)) return fail("option refused");

  // Built up here and moved to out after the last frame, so a failed scan leaves the caller's
  // image alone.
  Image image;
  std::vector<uint8_t> data;
  for (int frame = 0; frame < 3; ++frame) {  // three-pass scans send three frames
    if (sane.start(device.get()) != SANE_STATUS_GOOD) return fail("scan did not start");
    SANE_Parameters p{};
    FrameShape shape;
    if (sane.getParameters(device.get(), &p) != SANE_STATUS_GOOD || !ToShape(p, shape))
      return fail("unsupported frame");
    if (ReadFrame(device.get(), shape, data) != SANE_STATUS_GOOD) return fail("read error");
    if (!StoreFrame(shape, data, image)) return fail("unsupported frame");
    // A single-pass scan ends here on its first round; a three-pass scan goes round again, with a
    // new sane_start for each colour.
    if (p.last_frame) {
      out = std::move(image);
      return true;
    }
  }
  return fail("too many frames");
}

void Shutdown() {
  std::lock_guard lock(saneMutex);
  if (sane.initialised) sane.exit();
  // The library and its bound functions are kept, so the next Load only runs sane_init. With the
  // selection cleared, Acquire falls back to the first device.
  sane.initialised = false;
  devicesCached = false;
  deviceCache.clear();
  selected.clear();
}

}  // namespace crv::platform::scanner
