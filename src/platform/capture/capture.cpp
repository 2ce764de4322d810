// The root window read with xcb_image_get in Z format and turned into RGBA32
// through the root visual's channel masks.
#include "platform/capture/capture.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcb_image.h>

#include <bit>
#include <cstdlib>

#include "core/row_pool.h"

namespace crv::platform::capture {

namespace {

// In root window coordinates; the origin is signed, as RandR reports it.
struct Area {
  int16_t x = 0, y = 0;
  uint16_t width = 0, height = 0;
};

// The primary output's CRTC rectangle, when RandR names one.
bool PrimaryArea(xcb_connection_t* c, xcb_window_t root, Area& area) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
  if (ext == nullptr || ext->present == 0) return false;
  // RandR expects a client to announce its version before other requests, and the primary output
  // request belongs to 1.3. The reply itself is not needed, so it is freed at once.
  std::free(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 3), nullptr));
  auto* primary =
      xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root), nullptr);
  // A failed request and a server with no primary output both end up as XCB_NONE, so one test
  // covers them.
  const xcb_randr_output_t output = primary != nullptr ? primary->output : XCB_NONE;
  std::free(primary);
  if (output == XCB_NONE) return false;
  auto* info = xcb_randr_get_output_info_reply(
      c, xcb_randr_get_output_info(c, output, XCB_CURRENT_TIME), nullptr);
  const xcb_randr_crtc_t crtc = info != nullptr ? info->crtc : XCB_NONE;
  std::free(info);
  // An output that drives no CRTC has no rectangle to report.
  if (crtc == XCB_NONE) return false;
  auto* ci =
      xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, crtc, XCB_CURRENT_TIME), nullptr);
  bool ok = ci != nullptr && ci->width > 0 && ci->height > 0;
  // Written only on success, so the caller's preset area survives every failure.
  if (ok) area = {ci->x, ci->y, ci->width, ci->height};
  std::free(ci);
  return ok;
}

// The screen gives only the visual's id; its channel masks are in the visual lists, grouped by
// depth, hence the nested walk. Null when no entry carries the id.
const xcb_visualtype_t* RootVisual(const xcb_screen_t* screen) {
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem != 0; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem != 0; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual) return v.data;
  return nullptr;
}

// One channel under its mask, widened or narrowed to 8 bits.
struct Channel {
  uint32_t mask;
  int shift, bits;
  explicit Channel(uint32_t m)
      : mask(m), shift(m != 0 ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
  // Wide channels drop low bits, narrow ones are scaled so that full stays full. With mask 0x07E0,
  // shift is 5 and bits 6: 63 gives 255 and 32 gives 129. A 10-bit 1023 is shifted right by 2 to
  // 255.
  uint8_t Of(uint32_t v) const {
    // An empty mask would otherwise reach the last line and divide by zero.
    if (bits == 0) return 0;
    const uint32_t c = (v & mask) >> shift;
    if (bits >= 8) return uint8_t(c >> (bits - 8));
    return uint8_t(c * 255u / ((1u << bits) - 1u));
  }
};

// Builds the value from its most significant byte down, whatever the host's own order. Bytes 34 12
// (hex) with msbFirst false are read from the end and give 0x1234.
uint32_t PixelAt(const uint8_t* p, int bytes, bool msbFirst) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    const int k = msbFirst ? i : bytes - 1 - i;
    v = v << 8 | p[k];
  }
  return v;
}

}  // namespace

bool CapturePrimaryScreen(const char* displayName, imaging::Image& out) {
  xcb_connection_t* c = xcb_connect(displayName, nullptr);
  // xcb_connect returns an object even when it fails, so the error state is what tells, and the
  // object still has to be released.
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return false;
  }
  bool ok = false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_visualtype_t* visual = screen != nullptr ? RootVisual(screen) : nullptr;
  const uint8_t depth = screen != nullptr ? screen->root_depth : 0;
  if (visual != nullptr && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
      (depth == 16 || depth == 24 || depth == 30)) {
    Area area{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    // The result can be ignored: area already holds the whole root window.
    PrimaryArea(c, screen->root, area);
    xcb_image_t* image = xcb_image_get(c, screen->root, area.x, area.y, area.width, area.height,
                                       ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP);
    // Taken from the storage size, not the depth: a depth 24 pixel often occupies 32 bits.
    const int bytes = image != nullptr ? image->bpp / 8 : 0;
    // Allocate comes last, so out is left alone when the server's image is missing or has another
    // size or layout.
    if (image != nullptr && (image->bpp == 16 || image->bpp == 24 || image->bpp == 32) &&
        image->width == area.width && image->height == area.height &&
        out.Allocate(area.width, area.height, 4)) {
      const Channel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
      const bool msbFirst = image->byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
      // Each band writes only its own rows of out.
      core::ParallelRows(out.height, 64, [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
          // Rows are found by stride because the server may pad each scanline beyond width *
          // bytes.
          const uint8_t* s = image->data + size_t(y) * image->stride;
          uint8_t* d = out.Row(y);
          for (int32_t x = 0; x < out.width; ++x, s += bytes, d += 4) {
            const uint32_t v = PixelAt(s, bytes, msbFirst);
            d[0] = red.Of(v), d[1] = green.Of(v), d[2] = blue.Of(v), d[3] = 255;
          }
        }
      });
      ok = true;
    }
    if (image != nullptr) xcb_image_destroy(image);
  }
  xcb_disconnect(c);
  return ok;
}

}  // namespace crv::platform::capture
