// A page for brush tests and a scratch file writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "corvane.h"

namespace brush_test {

class BrushPage : public ::testing::Test {
 protected:
  void SetUp() override {
    CRV_SetRandomSeed(1234);
    CRV_CreateImage(nullptr, 64, 48, 64, 0);
  }
  void TearDown() override { CRV_DeleteImage(); }
};

inline std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

// SetTool with the grit and tip arguments that matter to a test, the rest neutral.
inline void SetToolGrit(int cellSize, int cellThreshold, int dotThreshold, const char* gritSource,
                        int drawingLength = 7, const char* tipFile = "") {
  CRV_SetTool(1.0f, cellSize, cellThreshold, dotThreshold, 0, 0, drawingLength, 0, 0, 0, 0, 0, 0,
              gritSource, tipFile, 0);
}

}  // namespace brush_test
