// Scanning through SANE, loaded at first use so hosts that never scan do not
// pull in its backends. Device discovery can take seconds: only selecting
// and acquiring ask for the device list, and it is cached.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crv::platform::scanner {

struct Image {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // alpha 255
};

// A device option set by name before the scan; the value as text ("yes"/"no"
// for switches, a number, or a string), converted to the option's type.
struct Option {
  std::string name, value;
};

// The shape of one frame of scan data.
enum class Frame { Gray, Rgb, Red, Green, Blue };
struct FrameShape {
  Frame format = Frame::Gray;
  int32_t bytesPerLine = 0, pixelsPerLine = 0;
  int32_t lines = 0;  // -1 when the device did not know in advance
  int32_t depth = 8;  // 1, 8 or 16
};

// Limits on what a device may hand over.
constexpr int32_t kMaxSide = 32768;
constexpr int64_t kMaxFrameBytes = int64_t(1) << 30;

// The library loads and initialises.
bool Available();
// Device names, discovered once and cached; refresh asks again.
std::vector<std::string> Devices(bool refresh = false);
// Chooses the device for the next scans by name; an empty name takes the
// first device. False when there is no such device.
bool Select(std::string_view name);
const std::string& Selected();

// Scans one image from the selected (or first) device in colour mode,
// options applied after the mode. False with a reason when it fails.
bool Acquire(Image& out, const std::vector<Option>& options, std::string* why = nullptr);

// Writes one frame's bytes into the image (which the first frame sizes):
// grey frames fill all three channels, colour frames all three, single-colour
// frames (three-pass scans) one. False for a shape the image cannot take.
bool StoreFrame(const FrameShape& shape, const std::vector<uint8_t>& data, Image& image);

// Ends the library session and forgets the cached devices and selection.
void Shutdown();

}  // namespace crv::platform::scanner
