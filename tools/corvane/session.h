// One engine session of the program: the page, its layers and file access,
// all through the public interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

constexpr int32_t kMaxPageSide = 10000;  // the engine's page bound
constexpr int32_t kMaxBrush = 512;

struct Image {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // RGBA32, rows packed
};

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Resizes the page (layers keep their pixels until recreated).
  void SetPageSize(int32_t width, int32_t height);
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // Reads any image file the engine reads.
  Image Read(const std::string& path);
  // A page of the image's size with the image as the visible background layer.
  void LoadAsPage(const Image& image);
  // Creates a visible layer of the page size (transparent, or white for slot 1).
  void CreateLayer(int32_t index, const char* mode = "Normal", int32_t opacityPercent = 100);
  // Writes the image into a layer at (x, y), clipped to the page.
  void PutImage(int32_t layer, const Image& image, int32_t x = 0, int32_t y = 0);
  // The composite of the visible layers as RGBA32.
  Image Composite();
  // Writes the composite by the file's extension.
  void Save(const std::string& path, int32_t dpi = 72);

  // After a whole-page geometry operation the layers are width x height.
  void AdoptLayerSize(int32_t width, int32_t height);

 private:
  int32_t width_ = 0, height_ = 0;
};

// The output extensions the program writes, lower case with the dot.
bool IsWritableExtension(const std::string& ext);
std::string WritableExtensions();

}  // namespace cli
