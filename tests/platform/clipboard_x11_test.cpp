// The X11 clipboard against other programs (xclip) on an Xvfb server the
// tests start themselves, and screen capture of a window of known colour.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "core/alloc.h"
#include "support/clipboard_page.h"
#include "support/magick_files.h"
#include "support/wait.h"
#include "support/xvfb.h"

namespace {

using crv::Engine;
using crv::test::ClipboardPage;
using crv::test::Distinct;
using crv::test::Px;
using crv::test::ReadAll;
using crv::test::Rgba;
using crv::test::TempDir;
using crv::test::WaitFor;
using crv::test::Xvfb;
using Clock = std::chrono::steady_clock;

// The private format name has to match the engine's spelling exactly, as xclip asks for it and
// offers it by this string.
const char* const kEngineTarget = "application/x-corvane-rgba32";

// Looks a name up on the server, creating the atom if it is new, and waits for the reply. A lost
// connection gives a null reply and so XCB_NONE. The reply belongs to the caller and is freed
// here.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r != nullptr ? r->atom : XCB_NONE;
  std::free(r);
  return atom;
}

// A connection to DISPLAY, or null.
xcb_connection_t* Connect() {
  // xcb_connect reports failure through the connection's error state and not by returning null,
  // and even a failed connection must be disconnected to release it.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) == 0) return c;
  xcb_disconnect(c);
  return nullptr;
}

// Asks over a connection of its own, so the answer is the server's view and not the engine's.
// XCB_NONE means either that nobody owns the clipboard or that the server could not be reached.
xcb_window_t ClipboardOwner() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_window_t owner = XCB_NONE;
  if (xcb_connection_has_error(c) == 0) {
    auto* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, Atom(c, "CLIPBOARD")), nullptr);
    if (r != nullptr) owner = r->owner;
    std::free(r);
  }
  xcb_disconnect(c);
  return owner;
}

void WritePng(const Rgba& img, const std::string& file) {
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_EQ(CRV_WriteToFileRGBA32(img.px.data(), img.w, img.h, file.c_str(), ".png", 0), 1);
}

Rgba ReadPng(const std::string& file, int32_t w, int32_t h) {
  // The caller must know the size beforehand, because the pixels are read into a buffer of w x h.
  // A failed read gives a default Rgba, which the comparisons in the tests then reject.
  Rgba img(w, h);
  if (CRV_ReadFromFileRGBA32(img.px.data(), w, h, file.c_str()) != 1) return Rgba();
  return img;
}

Rgba Noise(int32_t w, int32_t h) {
  Rgba img(w, h);
  // The fixed seed gives the same bytes on each run, alpha included.
  std::mt19937 rng(28);
  for (uint8_t& b : img.px) b = uint8_t(rng() >> 24);
  return img;
}

// One server for the suite; each test points DISPLAY at it.
class X11Clipboard : public ClipboardPage {
 protected:
  static void SetUpTestSuite() { server_.emplace(); }
  static void TearDownTestSuite() {
    // The engine gives up its X11 side while the server is still there to be told; the server goes
    // last.
    crv::platform::clipboard::ReleaseX11();
    server_.reset();
  }
  void SetUp() override {
    ClipboardPage::SetUp();
    // A program that is not installed skips the test, while an installed server that does not run
    // fails it.
    if (!server_->Installed() || access("/usr/bin/xclip", X_OK) != 0)
      GTEST_SKIP() << "Xvfb or xclip is not installed";
    ASSERT_TRUE(server_->Running());
    // A null display name makes xcb_connect read DISPLAY, so this must be set before the trial
    // connection below.
    setenv("DISPLAY", server_->Name().c_str(), 1);
    xcb_connection_t* c = Connect();
    ASSERT_NE(c, nullptr);
    xcb_disconnect(c);
  }
  void TearDown() override {
    // This also runs after a skipped SetUp or a test that offered nothing, when xclip_ is still
    // -1.
    crv::test::Stop(xclip_);
    crv::platform::clipboard::ReleaseX11();
    ClipboardPage::TearDown();
  }

  // xclip offers the file as `target` until the test ends.
  void Offer(const std::string& file, const std::string& target) {
    // Both possible earlier owners, the last xclip and the engine itself, must be gone before the
    // new one starts. Otherwise the second wait could be satisfied by the old owner and the test
    // would read old data.
    crv::test::Stop(xclip_);
    crv::platform::clipboard::ReleaseX11();
    ASSERT_TRUE(WaitFor([] { return ClipboardOwner() == XCB_NONE; }));
    // With -quiet xclip stays in the foreground, so the process id kept here is that of the
    // clipboard's owner and stopping it ends the offer.
    xclip_ =
        crv::test::Spawn({"xclip", "-selection", "clipboard", "-t", target, "-i", file, "-quiet"});
    ASSERT_GT(xclip_, 0);
    ASSERT_TRUE(WaitFor([] { return ClipboardOwner() != XCB_NONE; }));
  }
  // xclip's read of the clipboard as `target` into file.
  static bool Fetch(const std::string& target, const std::string& file) {
    // The test thread waits for xclip to exit, so when the engine owns the clipboard its answer
    // has to come from elsewhere than this thread.
    return crv::test::Finish(crv::test::Spawn(
               {"xclip", "-selection", "clipboard", "-t", target, "-o"}, "", file)) == 0;
  }

  static std::optional<Xvfb> server_;
  pid_t xclip_ = -1;
  TempDir dir_{"crv_x11clip"};
};

std::optional<Xvfb> X11Clipboard::server_;

TEST_F(X11Clipboard, ReadsWhatAnotherProgramPutsPixelForPixel) {
  Rgba img = Distinct(13, 7);
  // One translucent pixel shows whether alpha survives; a reader that forced 255 would fail on it.
  img.At(2, 3)[3] = 77;
  WritePng(img, dir_ / "in.png");
  Offer(dir_ / "in.png", "image/png");
  ASSERT_EQ(CRV_FromClipboard(), 1);
  EXPECT_TRUE(crv::platform::clipboard::LastCallUsedDisplay());
  EXPECT_EQ(NewRGBA().px, img.px);
  // Another program's transparent PNG keeps its real alpha.
  const Rgba clear(5, 5, {10, 20, 30, 0});
  WritePng(clear, dir_ / "clear.png");
  Offer(dir_ / "clear.png", "image/png");
  ASSERT_EQ(CRV_FromClipboard(), 1);
  // Whole buffers are compared, so the colour 10, 20, 30 must survive beneath an alpha of 0.
  EXPECT_EQ(NewRGBA().px, clear.px);
  // A bitmap offered on its own is read too, opaque.
  const Rgba rgb = Distinct(9, 4);
  // Drops each fourth byte to get tightly packed RGB: 9 * 4 pixels give 108 bytes.
  std::vector<uint8_t> packed;
  for (size_t i = 0; i < rgb.px.size(); i += 4)
    packed.insert(packed.end(), &rgb.px[i], &rgb.px[i + 3]);
  const std::string bmp = dir_ / "in.bmp";
  ASSERT_EQ(CRV_WriteToFileRGB24(packed.data(), 9, 4, bmp.c_str(), ".bmp", 96), 1);
  Offer(bmp, "image/bmp");
  ASSERT_EQ(CRV_FromClipboard(), 1);
  EXPECT_EQ(NewRGBA().px, rgb.px);
}

TEST_F(X11Clipboard, OtherProgramsSeeTrueAlphaAndOurTargets) {
  SetLayer(Distinct(W, H));
  // The right and bottom edges are exclusive: 11 - 1 by 9 - 2 gives the 10 x 7 picture read back
  // below, whose pixel (0, 0) is page pixel (1, 2).
  CRV_ToClipboardRect(1, 2, 11, 9);
  // TARGETS is the standard request for the list of formats an owner offers; xclip prints their
  // names as text.
  ASSERT_TRUE(Fetch("TARGETS", dir_ / "targets.txt"));
  const auto targets = ReadAll(dir_ / "targets.txt");
  const std::string list(targets.begin(), targets.end());
  EXPECT_NE(list.find("image/png"), std::string::npos);
  EXPECT_NE(list.find(kEngineTarget), std::string::npos);
  EXPECT_NE(list.find("TIMESTAMP"), std::string::npos);
  // The opaque copy travels with alpha 0 among engines, but others see it opaque.
  ASSERT_TRUE(Fetch("image/png", dir_ / "out.png"));
  const Rgba page = Distinct(W, H);
  const Rgba out = ReadPng(dir_ / "out.png", 10, 7);
  // Stops here if the PNG could not be read, before the loop indexes into an empty picture.
  ASSERT_EQ(out.w, 10);
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(out.Get(x, y), page.Get(x + 1, y + 2));
  // ImageMagick agrees on the alpha.
  EXPECT_EQ(crv::test::Shell("convert '" + (dir_ / "out.png") +
                             "' -alpha extract -format '%[fx:minima] %[fx:maxima]' info:"),
            "1 1");
  // Our own copy comes back opaque, read directly.
  ASSERT_EQ(CRV_FromClipboard(), 1);
  EXPECT_EQ(NewRGBA().Get(0, 0), page.Get(1, 2));
  // A transparent copy reaches others transparent.
  SetLayer(Rgba(W, H));
  CRV_ToClipboardRect(0, 0, 4, 4);
  ASSERT_TRUE(Fetch("image/png", dir_ / "clear.png"));
  EXPECT_EQ(ReadPng(dir_ / "clear.png", 4, 4).Get(3, 3)[3], 0);
}

TEST_F(X11Clipboard, PrivateTargetCarriesTheEnginePixelsBetweenEngines) {
  SetLayer(Distinct(W, H));
  CRV_ToClipboard(0);
  EXPECT_TRUE(crv::platform::clipboard::LastCallUsedDisplay());
  EXPECT_NE(ClipboardOwner(), XCB_NONE);
  const std::string raw = dir_ / "engine.raw";
  // Saves the private format's bytes as they are, so that xclip can offer them again as if it were
  // a second engine.
  ASSERT_TRUE(Fetch(kEngineTarget, raw));
  // Another engine's copy: this process no longer owns the clipboard.
  Offer(raw, kEngineTarget);
  ASSERT_EQ(CRV_FromClipboard(), 1);
  EXPECT_EQ(NewRGBA().px, Distinct(W, H).px);
}

TEST_F(X11Clipboard, TwentyMegabytesCrossByIncrBothWays) {
  // Noise does not compress: the PNG is about 20 MB.
  const Rgba img = Noise(2600, 2000);
  // The source is 2600 * 2000 * 4 = 20,800,000 bytes. That is too much for a single X11 property
  // transfer, so the data has to go in pieces by the INCR protocol.
  CRV_RGBA32ToClipboardRect(img.px.data(), 0, 0, img.w, img.h, 0);
  ASSERT_TRUE(Fetch("image/png", dir_ / "big.png"));
  EXPECT_GT(ReadAll(dir_ / "big.png").size(), size_t(20000000));
  EXPECT_EQ(ReadPng(dir_ / "big.png", img.w, img.h).px, img.px);
  // xclip now sends the same file back, which puts the engine on the receiving side of a transfer
  // in pieces.
  Offer(dir_ / "big.png", "image/png");
  ASSERT_EQ(CRV_FromClipboard(), 1);
  EXPECT_EQ(NewRGBA().px, img.px);
}

TEST_F(X11Clipboard, SilentOwnerMakesTheReadFailWithinTheTimeout) {
  WritePng(Distinct(3, 3), dir_ / "earlier.png");
  // Loads a picture first, so the last check can tell a result left alone from one that was
  // cleared.
  ASSERT_EQ(CRV_ReadFromFile((dir_ / "earlier.png").c_str()), 1);  // NewRGBA holds an image
  xcb_connection_t* c = Connect();
  ASSERT_NE(c, nullptr);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  // Owning a selection takes only a window, so an unmapped input-only one will do.
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  // Nothing in this test reads events from the connection, so the engine's request for the data is
  // never answered.
  xcb_set_selection_owner(c, window, Atom(c, "CLIPBOARD"), XCB_CURRENT_TIME);
  // Requests are buffered on the client side; without the flush the server might not see the new
  // owner and the wait below would time out.
  xcb_flush(c);
  ASSERT_TRUE(WaitFor([&] { return ClipboardOwner() == window; }));
  const auto start = Clock::now();
  EXPECT_EQ(CRV_FromClipboard(), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(11));  // a read takes at most 10 s
  EXPECT_EQ(NewRGBA().px, Distinct(3, 3).px);                 // left as it was
  xcb_disconnect(c);
}

// A PNG header claiming w x h, with valid CRCs and no image data.
std::vector<uint8_t> PngHeaderOnly(uint32_t w, uint32_t h) {
  std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                            0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (uint32_t v : {w, h})
    f.insert(f.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
  // Eight bits per sample and colour type 6, RGBA, followed by the default compression, filter and
  // no interlacing.
  f.insert(f.end(), {8, 6, 0, 0, 0});
  // A chunk's CRC covers its type and data but not its length: it starts after 8 signature and 4
  // length bytes and runs over 4 + 13 = 17.
  const uint32_t crc = uint32_t(crc32(0, f.data() + 12, 17));
  f.insert(f.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
  return f;
}

TEST_F(X11Clipboard, HostileDataFailsWithNothingAllocated) {
  WritePng(Noise(64, 64), dir_ / "whole.png");
  auto whole = ReadAll(dir_ / "whole.png");
  whole.resize(whole.size() / 2);
  std::vector<uint8_t> engine = {'C',  'R',  'V',  'R', 'G',  'B',  'A',  '1',
                                 0xA0, 0x86, 0x01, 0,   0xA0, 0x86, 0x01, 0};  // 100000 x 100000
  // Only 64 bytes follow a header that claims 100000 * 100000 * 4 = 40,000,000,000, a size that
  // would also wrap in 32-bit arithmetic.
  engine.resize(engine.size() + 64);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* target;
  } cases[] = {{"truncated PNG", whole, "image/png"},
               {"PNG of 100000 x 100000", PngHeaderOnly(100000, 100000), "image/png"},
               {"engine pixels of 100000 x 100000", engine, kEngineTarget},
               {"not a PNG at all", std::vector<uint8_t>(100, 'x'), "image/png"}};
  int64_t large = 0;
  // The hook counts requests of 1 MiB or more and returns false to let them proceed. The 64 x 64
  // picture needs only 16,384 bytes of pixels, so decoding it does not count.
  crv::core::SetAllocFailHook([&](size_t bytes) {
    large += bytes >= (size_t(1) << 20);
    return false;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir_ / "hostile.bin";
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    Offer(file, c.target);
    EXPECT_EQ(CRV_FromClipboard(), 0);
    EXPECT_EQ(Engine().interchange.NewRGBA, nullptr);
  }
  // The hook refers to a local variable, so it must be removed before the test returns.
  crv::core::SetAllocFailHook({});
  EXPECT_EQ(large, 0);
}

// Screen capture on servers of each depth: a window of a known colour at a
// known place, the rest of the root black (-br).
TEST(X11Capture, PrimaryScreenThroughTheVisualMasks) {
  crv::test::DisplayEnv env;
  struct Case {
    const char* screen;
    uint32_t pixel;
    // Narrow samples are scaled and rounded down: green 20 gives 20 * 255 / 63 = 80 and blue 10
    // gives 10 * 255 / 31 = 82. Ten-bit samples lose their low two bits: 0x200 >> 2 = 128 and 0xC8
    // >> 2 = 50.
    Px expected;
  } cases[] = {
      {"64x48x24", 0x3366CC, {0x33, 0x66, 0xCC, 255}},
      {"64x48x16", 31u << 11 | 20u << 5 | 10u, {255, 80, 82, 255}},  // 5/6/5 bits widened
      {"64x48x30", 0x3FFu << 20 | 0x200u << 10 | 0xC8u, {255, 128, 50, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    Xvfb server(c.screen);
    if (!server.Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.Running());
    setenv("DISPLAY", server.Name().c_str(), 1);
    xcb_connection_t* conn = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      // Each failed attempt is released before the next; the one that succeeds stays open for the
      // window.
      if (conn != nullptr) xcb_disconnect(conn);
      conn = xcb_connect(nullptr, nullptr);
      return xcb_connection_has_error(conn) == 0;
    }));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    const xcb_window_t window = xcb_generate_id(conn);
    // The values must follow the order of the mask bits, background pixel before
    // override-redirect. The latter keeps a window manager from moving the window.
    const uint32_t values[] = {c.pixel, 1};
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, window, screen->root, 5, 6, 12, 5, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(conn, window);
    // Waiting for a reply proves that the server has handled the create and map requests sent
    // before it; without this the capture could come first and find a black screen.
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));  // a round trip

    ASSERT_EQ(CRV_ScreenCapture(), 1);
    Rgba shot(CRV_GetNewRGBAWidth(), CRV_GetNewRGBAHeight());
    CRV_GetNewRGBA32(shot.px.data());
    ASSERT_EQ(shot.w, 64);
    ASSERT_EQ(shot.h, 48);
    // The window is 12 x 5 at (5, 6), so it covers x 5 to 16 and y 6 to 10. The checks take its
    // first and last pixel and two just outside, which would expose an offset of one.
    EXPECT_EQ(shot.Get(5, 6), c.expected);
    EXPECT_EQ(shot.Get(16, 10), c.expected);
    EXPECT_EQ(shot.Get(4, 6), (Px{0, 0, 0, 255}));
    EXPECT_EQ(shot.Get(17, 11), (Px{0, 0, 0, 255}));
    CRV_DeleteNewRGBA();

    // Pasted at (0, 0) over a page smaller than the screen.
    CRV_CreateImage(nullptr, 20, 10, 8, 0);
    ASSERT_EQ(CRV_CreateLayer(2, 20, 10), 1);
    CRV_SetLayer(2);
    ASSERT_EQ(CRV_ScreenCaptureInto(), 1);
    Rgba page(20, 10);
    CRV_GetRGBA32(page.px.data(), 20 * 4);
    // The 64 x 48 capture is cut to the 20 x 10 page without scaling or shifting, so (10, 8) still
    // falls inside the window.
    EXPECT_EQ(page.Get(10, 8), c.expected);
    EXPECT_EQ(page.Get(0, 0), (Px{0, 0, 0, 255}));
    CRV_DeleteImage();
    xcb_disconnect(conn);
  }
  // With no display named, both capture calls must report failure.
  unsetenv("DISPLAY");
  EXPECT_EQ(CRV_ScreenCapture(), 0);
  EXPECT_EQ(CRV_ScreenCaptureInto(), 0);
}

}  // namespace
