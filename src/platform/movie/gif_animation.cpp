/*
 * Writes an animated GIF to a file through giflib. Create opens the file, hands the descriptor to
 * giflib and has Start put out the screen header and loop block before the caller gets the object.
 * AddFrame then appends one image per call, and Close finishes the file, with the destructor as
 * fallback. One sticky flag links the calls: once a frame fails in giflib, later frames are
 * refused and Close returns false.
 */
#include "platform/movie/gif_animation.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

namespace crv::platform::movie {

namespace {

// A colour map of 2^bits entries (the smallest that holds `colours`); the
// entries past `colours` repeat the first.
ColorMapObject* MakeMap(const uint8_t* rgb, int32_t colours) {
  // A GIF palette has a power-of-two size of at least 2. With 5 colours, bits stops at 3, so the
  // map has 8 entries and entries 5 to 7 copy colour 0. With 1 colour the loop does not run and
  // the map has 2.
  int bits = 1;
  while ((1 << bits) < colours) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  if (!map) return nullptr;
  for (int i = 0; i < (1 << bits); ++i) {
    const int k = i < colours ? i : 0;
    map->Colors[i] = GifColorType{rgb[k * 3], rgb[k * 3 + 1], rgb[k * 3 + 2]};
  }
  return map;
}

// giflib makes its own copy of a map it is given, so this one is freed on every way out.
struct MapFree {
  ColorMapObject* map;
  ~MapFree() {
    if (map) GifFreeMapObject(map);
  }
};

class GiflibAnimation final : public GifAnimation {
 public:
  GiflibAnimation(GifFileType* gif, int32_t w, int32_t h) : gif_(gif), width_(w), height_(h) {}
  ~GiflibAnimation() override {
    if (gif_) Close();
  }

  bool Start(const uint8_t* globalRGB) {
    // Must precede the screen descriptor, whose call writes the version stamp; extension blocks
    // belong to GIF89a.
    EGifSetGifVersion(gif_, true);
    MapFree global{MakeMap(globalRGB, 256)};
    if (!global.map || EGifPutScreenDesc(gif_, width_, height_, 8, 0, global.map) != GIF_OK)
      return false;
    // NETSCAPE2.0: loop count 0 = for ever.
    static const GifByteType kApp[11] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoop[3] = {1, 0, 0};
    return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif_, sizeof kApp, kApp) == GIF_OK &&
           EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_OK &&
           EGifPutExtensionTrailer(gif_) == GIF_OK;
  }

  bool AddFrame(const uint8_t* indices, const uint8_t* paletteRGB, int32_t colours,
                int32_t delayCs) override {
    if (!gif_ || !ok_ || !indices || !paletteRGB || colours < 1 || colours > 256) return false;
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;  // 0
    gcb.UserInputFlag = false;
    // The delay field has 16 bits: -5 becomes 0 and 70000 becomes 65535.
    gcb.DelayTime = delayCs < 0 ? 0 : delayCs > 65535 ? 65535 : delayCs;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    MapFree local{MakeMap(paletteRGB, colours)};
    ok_ = local.map && EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_OK &&
          EGifPutImageDesc(gif_, 0, 0, width_, height_, false, local.map) == GIF_OK;
    // The first failed row ends the loop and leaves ok_ false for good, as a half-written image
    // cannot be taken back.
    for (int32_t y = 0; ok_ && y < height_; ++y)
      ok_ = EGifPutLine(gif_, const_cast<GifPixelType*>(indices + size_t(y) * size_t(width_)),
                        width_) == GIF_OK;
    return ok_;
  }

  bool Close() override {
    if (!gif_) return false;
    int err = 0;
    const bool closed = EGifCloseFile(gif_, &err) == GIF_OK;
    // Cleared even when closing failed, so the destructor does not close again.
    gif_ = nullptr;
    return closed && ok_;
  }

 private:
  GifFileType* gif_;
  int32_t width_, height_;
  bool ok_ = true;
};

}  // namespace

std::unique_ptr<GifAnimation> GifAnimation::Create(const char* fileName, int32_t width,
                                                   int32_t height, const uint8_t* globalRGB) {
  if (!fileName || !globalRGB || width < 1 || height < 1 || width > 65535 || height > 65535)
    return nullptr;
  // Opened here rather than by giflib so the file gets the usual permissions
  // (0666 under the umask); giflib closes the descriptor with the file.
  const int fd = open(fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  int err = 0;
  GifFileType* gif = EGifOpenFileHandle(fd, &err);
  if (!gif) {
    close(fd);
    return nullptr;
  }
  auto anim = std::make_unique<GiflibAnimation>(gif, width, height);
  if (!anim->Start(globalRGB)) return nullptr;  // the destructor closes the file
  return anim;
}

}  // namespace crv::platform::movie
