// A GIF block reader of the test's own: the screen, the global table, the
// application and graphics-control extensions and every image with its
// local table, checked for well-formed sub-blocks and a trailer at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crv::test {

// Reads a GIF held in memory into a GifWalk, with one GifFrame per image. WalkGif moves a single
// offset through the header, the global table and then block after block, checking that enough
// bytes remain before it reads them. A graphics-control block is held back until the next image
// takes it. Pixel data is stepped over, not decoded. The first broken rule ends the walk with a
// reason.
struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<uint8_t> localRGB;  // empty without a local table
  bool hasControl = false;
  int delay = 0, disposal = 0;
  bool transparent = false;
};

// ok turns true only once the trailer proves to be the last byte; after a failure the other fields
// keep what was read so far. loopCount stays -1 without a loop block.
struct GifWalk {
  bool ok = false;
  std::string reason, version;
  int width = 0, height = 0;
  std::vector<uint8_t> globalRGB;
  bool loops = false;  // a NETSCAPE2.0 block
  int loopCount = -1;
  bool loopBeforeFirstFrame = false;
  std::vector<GifFrame> frames;
};

inline GifWalk WalkGif(const std::vector<uint8_t>& b) {
  GifWalk g;
  size_t at = 0;
  auto fail = [&](const std::string& why) {
    g.ok = false;
    // The offset is where the walk stands, which may be just past the byte at fault.
    g.reason = why + " at " + std::to_string(at);
    return g;
  };
  auto has = [&](size_t n) { return at + n <= b.size(); };
  // Low byte first: 2C 01 reads as 300. Callers check the length beforehand.
  auto le16 = [&](size_t o) { return int(b[o] | b[o + 1] << 8); };
  // Sub-blocks up to the zero terminator; their bytes appended to out.
  auto subBlocks = [&](std::vector<uint8_t>* out) {
    while (has(1)) {
      const size_t n = b[at++];
      if (n == 0) return true;
      if (!has(n)) return false;
      if (out) out->insert(out->end(), b.begin() + long(at), b.begin() + long(at + n));
      at += n;
    }
    return false;
  };
  if (!has(13)) return fail("short header");
  g.version.assign(b.begin(), b.begin() + 6);
  g.width = le16(6), g.height = le16(8);
  const uint8_t flags = b[10];
  at = 13;
  if (flags & 0x80) {
    // The low three bits give the table size: 7 means 3 << 8 = 768 bytes, or 256 colours.
    const size_t n = size_t(3) << ((flags & 7) + 1);
    if (!has(n)) return fail("short global table");
    g.globalRGB.assign(b.begin() + long(at), b.begin() + long(at + n));
    at += n;
  }
  GifFrame pending;
  while (true) {
    if (!has(1)) return fail("no trailer");
    const uint8_t intro = b[at++];
    if (intro == 0x3B) break;
    if (intro == 0x21) {
      if (!has(1)) return fail("short extension");
      const uint8_t label = b[at++];
      std::vector<uint8_t> data;
      if (label == 0xF9) {
        if (!has(6) || b[at] != 4) return fail("bad control block");
        pending.hasControl = true;
        // A packed byte of 0x09 gives disposal 2 and, from bit 0, transparent.
        pending.disposal = (b[at + 1] >> 2) & 7;
        pending.transparent = b[at + 1] & 1;
        pending.delay = le16(at + 2);
        at += 5;
        if (b[at++] != 0) return fail("control block not terminated");
      } else if (label == 0xFF) {
        if (!has(12) || b[at] != 11) return fail("bad application block");
        const std::string app(b.begin() + long(at + 1), b.begin() + long(at + 12));
        at += 12;
        if (!subBlocks(&data)) return fail("bad application data");
        if (app == "NETSCAPE2.0" && data.size() == 3 && data[0] == 1) {
          g.loops = true;
          g.loopCount = data[1] | data[2] << 8;
          g.loopBeforeFirstFrame = g.frames.empty();
        }
      } else if (!subBlocks(nullptr)) {
        return fail("bad extension");
      }
    } else if (intro == 0x2C) {
      if (!has(9)) return fail("short image descriptor");
      GifFrame f = pending;
      // Cleared so that an image without its own control block doesn't inherit the previous one's
      // delay or disposal.
      pending = GifFrame{};
      f.left = le16(at), f.top = le16(at + 2), f.width = le16(at + 4), f.height = le16(at + 6);
      const uint8_t fl = b[at + 8];
      f.interlaced = fl & 0x40;
      at += 9;
      if (fl & 0x80) {
        const size_t n = size_t(3) << ((fl & 7) + 1);
        if (!has(n)) return fail("short local table");
        f.localRGB.assign(b.begin() + long(at), b.begin() + long(at + n));
        at += n;
      }
      if (!has(1) || b[at] < 2 || b[at] > 8) return fail("bad LZW code size");
      ++at;
      if (!subBlocks(nullptr)) return fail("bad image data");
      g.frames.push_back(f);
    } else {
      return fail("unknown block");
    }
  }
  if (at != b.size()) return fail("bytes after the trailer");
  g.ok = true;
  return g;
}

}  // namespace crv::test
