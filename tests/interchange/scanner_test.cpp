#include "interchange/scanner.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "platform/scanner/scanner.h"

// SANE's test backend leaks the option strings it copies and the buffers of
// reader threads it cancels; it stays loaded (below) so these have a name.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libsane-test.so\n";
}
#endif

namespace {

// Keeps the test backend loaded for the life of the process, as SANE would
// otherwise unload it at the end of each session.
void PinTestBackend() {
  static const bool pinned = [] {
    void* sane = dlopen("libsane.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (sane == nullptr) sane = dlopen("libsane.so.1", RTLD_NOW);
    char origin[4096] = {};
    if (sane == nullptr || dlinfo(sane, RTLD_DI_ORIGIN, origin) != 0) return false;
    const std::string backend = std::string(origin) + "/sane/libsane-test.so.1";
    return dlopen(backend.c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr;
  }();
  (void)pinned;
}

namespace fs = std::filesystem;
namespace scan = crv::platform::scanner;

constexpr char kTestConf[] =
    "number_of_devices 1\n"
    "resolution 25.0\n"
    "tl_x 0.0\ntl_y 0.0\nbr_x 30.0\nbr_y 20.0\n"
    "test-picture \"Color pattern\"\n";

// SANE's test backend alone, through a configuration folder of the test's own.
class ScannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("corvane-sane-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "dll.conf") << "test\n";
    std::ofstream(dir_ / "test.conf") << kTestConf;
    const char* old = std::getenv("SANE_CONFIG_DIR");
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    setenv("SANE_CONFIG_DIR", dir_.c_str(), 1);
    PinTestBackend();
    scan::Shutdown();  // the next call starts the library with this folder
    if (!scan::Available()) GTEST_SKIP() << "SANE is not installed";
  }
  void TearDown() override {
    scan::Shutdown();
    if (hadOld_)
      setenv("SANE_CONFIG_DIR", old_.c_str(), 1);
    else
      unsetenv("SANE_CONFIG_DIR");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The same scan by SANE's own command-line front end, as RGBA.
  bool ScanimageRGBA(const std::string& args, scan::Image& image) {
    if (access("/usr/bin/scanimage", X_OK) != 0) return false;
    const std::string command = "SANE_CONFIG_DIR='" + dir_.string() +
                                "' /usr/bin/scanimage -d test:0 --format=pnm " + args +
                                " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
      bytes.insert(bytes.end(), chunk, chunk + n);
    if (pclose(pipe) != 0) return false;
    return ParsePnm(bytes, image);
  }

  static bool ParsePnm(const std::vector<uint8_t>& bytes, scan::Image& image) {
    size_t at = 0;
    auto token = [&] {
      std::string t;
      while (at < bytes.size()) {
        if (bytes[at] == '#') {
          while (at < bytes.size() && bytes[at] != '\n') ++at;
        } else if (std::isspace(bytes[at])) {
          if (!t.empty()) break;
          ++at;
        } else {
          t += char(bytes[at++]);
        }
      }
      return t;
    };
    const std::string magic = token();
    const int w = std::atoi(token().c_str()), h = std::atoi(token().c_str());
    const int maxval = std::atoi(token().c_str());
    ++at;  // one whitespace byte before the samples
    const int channels = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
    const int bytesPerSample = maxval > 255 ? 2 : 1;
    if (channels == 0 || bytes.size() < at + size_t(w) * h * channels * bytesPerSample)
      return false;
    image.width = w, image.height = h;
    image.rgba.assign(size_t(w) * h * 4, 255);
    for (int i = 0; i < w * h; ++i)
      for (int c = 0; c < 3; ++c) {
        const size_t sample = size_t(i) * channels + (channels == 3 ? c : 0);
        image.rgba[size_t(i) * 4 + c] =
            bytes[at + sample * bytesPerSample];  // PNM: high byte first
      }
    return true;
  }

  static std::vector<uint8_t> NewRGBA() {
    const auto& s = crv::Engine().interchange;
    const uint8_t* p = s.NewRGBA;
    return std::vector<uint8_t>(p, p + size_t(s.newRGBAWidth) * s.newRGBAHeight * 4);
  }

  fs::path dir_;
  bool hadOld_ = false;
  std::string old_;
};

TEST_F(ScannerTest, ListsSelectsAndAcquiresLikeScanimage) {
  EXPECT_EQ(CRV_IsTwain(), 1);
  ASSERT_EQ(CRV_GetScannerCount(0), 1);
  EXPECT_STREQ(CRV_GetScannerName(0), "test:0");
  EXPECT_EQ(CRV_GetScannerName(1), nullptr);
  EXPECT_EQ(CRV_SelectScanner("nope:0"), 0);
  EXPECT_EQ(CRV_SelectScanner("test:0"), 1);
  EXPECT_EQ(CRV_TwainSelectSource(), 1);

  scan::Image expected;
  if (!ScanimageRGBA("--mode Color", expected)) GTEST_SKIP() << "scanimage is not installed";
  ASSERT_EQ(CRV_TwainAcquire(), 1);
  EXPECT_EQ(CRV_GetNewRGBAWidth(), expected.width);
  EXPECT_EQ(CRV_GetNewRGBAHeight(), expected.height);
  EXPECT_EQ(NewRGBA(), expected.rgba);
  CRV_DeleteNewRGBA();
}

TEST_F(ScannerTest, GreySixteenBitAndThreePassFrames) {
  struct Case {
    std::vector<scan::Option> options;
    const char* scanimageArgs;
  } const cases[] = {
      {{{"mode", "Gray"}, {"depth", "8"}}, "--mode Gray"},
      {{{"mode", "Color"}, {"depth", "16"}, {"three-pass", "no"}}, "--mode Color --depth 16"},
      // Three frames, one picture.
      {{{"mode", "Color"}, {"depth", "8"}, {"three-pass", "yes"}}, "--mode Color"},
      {{{"mode", "Color"}, {"three-pass", "yes"}, {"three-pass-order", "BGR"}}, "--mode Color"},
  };
  for (const Case& c : cases) {
    scan::Image expected;
    if (!ScanimageRGBA(c.scanimageArgs, expected)) GTEST_SKIP() << "scanimage is not installed";
    ASSERT_EQ(crv::interchange::TwainAcquire(c.options), 1) << c.scanimageArgs;
    EXPECT_EQ(NewRGBA(), expected.rgba) << c.options.back().name;
  }
  CRV_DeleteNewRGBA();
}

TEST_F(ScannerTest, OneBitGreyAndReadErrors) {
  ASSERT_EQ(crv::interchange::TwainAcquire(
                {{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Solid black"}}),
            1);
  std::vector<uint8_t> black(size_t(CRV_GetNewRGBAWidth()) * CRV_GetNewRGBAHeight() * 4, 0);
  for (size_t i = 3; i < black.size(); i += 4) black[i] = 255;
  EXPECT_EQ(NewRGBA(), black);  // a set bit is black

  CRV_DeleteNewRGBA();
#if defined(__SANITIZE_ADDRESS__)
  // The test backend ends its reader thread with pthread_cancel, which can
  // leave the sanitizer's allocator locked: its next scan would never end.
  GTEST_SKIP() << "the backend's cancelled reader deadlocks under AddressSanitizer";
#endif
  // A failing read fills nothing; the device is released for the next scan.
  EXPECT_EQ(crv::interchange::TwainAcquire({{"mode", "Color"},
                                            {"depth", "8"},
                                            {"test-picture", "Color pattern"},
                                            {"read-return-value", "SANE_STATUS_IO_ERROR"}}),
            0);
  EXPECT_STREQ(CRV_GetLastError(), "TwainAcquire: read error");
  EXPECT_EQ(crv::Engine().interchange.NewRGBA, nullptr);
  EXPECT_EQ(crv::interchange::TwainAcquire({{"no-such-option", "1"}}), 0);
  EXPECT_STREQ(CRV_GetLastError(), "TwainAcquire: option refused");
  // The device keeps its options between scans, as a real one does.
  EXPECT_EQ(crv::interchange::TwainAcquire({{"read-return-value", "Default"}}), 1);
  CRV_DeleteNewRGBA();
}

TEST_F(ScannerTest, WithoutDevicesEveryExportFailsCleanly) {
  std::ofstream(dir_ / "dll.conf", std::ios::trunc) << "# no backends\n";
  scan::Shutdown();
  EXPECT_EQ(CRV_GetScannerCount(1), 0);
  EXPECT_EQ(CRV_GetScannerName(0), nullptr);
  EXPECT_EQ(CRV_TwainSelectSource(), 0);
  EXPECT_EQ(CRV_SelectScanner(""), 0);
  EXPECT_EQ(CRV_SelectScanner(nullptr), 0);
  EXPECT_EQ(CRV_TwainAcquire(), 0);
  EXPECT_STREQ(CRV_GetLastError(), "TwainAcquire: no scanner");
}

// Frames the test backend cannot send: padded lines and an unknown line count.
TEST(ScannerFrameTest, PaddedLinesAndUnknownLineCount) {
  scan::FrameShape shape{scan::Frame::Gray, 4, 3, -1, 8};
  const std::vector<uint8_t> data = {10, 20, 30, 99, 40, 50, 60, 99};  // 2 lines, 1 pad byte each
  scan::Image image;
  ASSERT_TRUE(scan::StoreFrame(shape, data, image));
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.rgba[0], 10);
  EXPECT_EQ(image.rgba[2], 10);
  EXPECT_EQ(image.rgba[3], 255);
  EXPECT_EQ(image.rgba[5 * 4 + 1], 60);

  scan::Image bad;
  EXPECT_FALSE(scan::StoreFrame({scan::Frame::Rgb, 4, 3, 2, 8}, data, bad));    // line too short
  EXPECT_FALSE(scan::StoreFrame({scan::Frame::Gray, 4, 3, 2, 12}, data, bad));  // depth
  EXPECT_FALSE(scan::StoreFrame({scan::Frame::Gray, 0, 3, 2, 8}, data, bad));
  EXPECT_FALSE(scan::StoreFrame({scan::Frame::Gray, 4, 0, 2, 8}, data, bad));
  EXPECT_FALSE(scan::StoreFrame({scan::Frame::Gray, 4, 3, 2, 8}, {}, bad));  // no lines
  // A later frame of another width is refused.
  EXPECT_FALSE(scan::StoreFrame({scan::Frame::Red, 8, 2, 2, 8}, data, image));
}

}  // namespace
