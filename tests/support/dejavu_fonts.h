// A fontconfig configuration owned by the test: only the DejaVu fonts, a
// private cache, FONTCONFIG_FILE pointing at it while the suite runs and
// restored afterwards. The text layer is reset on both sides so it loads
// this configuration and leaves none of it behind.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/text/text.h"

namespace crv_test {

constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu";

class DejaVuFonts {
 public:
  void Install() {
    dir_ = std::filesystem::temp_directory_path() / ("corvane-fonts-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "cache");
    std::ofstream(dir_ / "fonts.conf")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
        << "<fontconfig>\n  <dir>" << kDejaVuDir << "</dir>\n  <cachedir>"
        << (dir_ / "cache").string() << "</cachedir>\n</fontconfig>\n";
    if (const char* old = std::getenv("FONTCONFIG_FILE")) previous_ = old;
    setenv("FONTCONFIG_FILE", (dir_ / "fonts.conf").c_str(), 1);
    crv::platform::text::Reset();
  }
  void Remove() {
    crv::platform::text::Reset();
    if (previous_)
      setenv("FONTCONFIG_FILE", previous_->c_str(), 1);
    else
      unsetenv("FONTCONFIG_FILE");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_;
  std::optional<std::string> previous_;
};

}  // namespace crv_test
