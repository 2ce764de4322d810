#include "brush/tablet.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "corvane.h"
#include "platform/tablet/tablet.h"
#include "support/xvfb.h"

namespace {

namespace tablet = crv::platform::tablet;

// Every test starts without a tablet and leaves none behind.
class TabletTest : public ::testing::Test {
 protected:
  void SetUp() override { Neutral(); }
  void TearDown() override { Neutral(); }
  static void Neutral() {
    CRV_EndTabletFeed();
    CRV_CloseTablet();
  }
};

TEST_F(TabletTest, WithoutATabletEveryQueryIsNeutralAndPressureClimbs) {
  crv::test::DisplayEnv env;
  unsetenv("DISPLAY");
  EXPECT_EQ(CRV_InitTablet(nullptr), 0);
  CRV_SetTabletOrigin();
  EXPECT_EQ(CRV_ReadTabletPackets(), 0);
  for (int32_t index : {-1, 0, 255, 256}) {
    EXPECT_EQ(CRV_ReadTabletX(index), 0);
    EXPECT_EQ(CRV_ReadTabletY(index), 0);
    EXPECT_EQ(CRV_PacketStatus(index), 0);
    EXPECT_EQ(CRV_IsPacketInvert(index), 0);
    EXPECT_EQ(CRV_ReadRawTabletPressure(index), 0);
  }
  CRV_ResetTabletPressure();
  std::vector<int32_t> pressures;
  for (int i = 0; i < 6; ++i) pressures.push_back(CRV_ReadTabletPressure(0));
  EXPECT_EQ(pressures, (std::vector<int32_t>{10, 35, 60, 85, 100, 100}));
  // A feed packet without a declared feed goes nowhere.
  EXPECT_EQ(CRV_PushTabletPacket(0, 1, 2, 3), 0);
}

TEST_F(TabletTest, HostFedPacketsScaleAndReadBack) {
  CRV_SetTabletPressureRange(0, 1023);
  ASSERT_EQ(CRV_InitTablet(nullptr), 1);
  ASSERT_EQ(CRV_PushTabletPacket(0, 500, 400, 1023), 1);
  ASSERT_EQ(CRV_PushTabletPacket(0x10, 510, 405, 512), 1);
  ASSERT_EQ(CRV_PushTabletPacket(0, 520, 410, 0), 1);
  ASSERT_EQ(CRV_ReadTabletPackets(), 3);
  EXPECT_EQ(CRV_ReadTabletPressure(0), 100);  // 1023 * 100 / 1023
  EXPECT_EQ(CRV_ReadTabletPressure(1), 50);   // 512 * 100 / 1023 = 50.05
  EXPECT_EQ(CRV_ReadTabletPressure(2), 1);    // 0 reads as 1, never 0
  EXPECT_EQ(CRV_ReadRawTabletPressure(1), 50);
  EXPECT_EQ(CRV_ReadRawTabletPressure(2), 0);
  EXPECT_EQ(CRV_IsPacketInvert(0), 0);
  EXPECT_EQ(CRV_IsPacketInvert(1), 1);
  EXPECT_EQ(CRV_PacketStatus(1), 0x10);
  EXPECT_EQ(CRV_ReadTabletX(0), 500);
  EXPECT_EQ(CRV_ReadTabletY(2), 410);
  // Past the count, and outside the ring.
  EXPECT_EQ(CRV_ReadTabletX(3), 0);
  EXPECT_EQ(CRV_PacketStatus(3), 0);
  EXPECT_EQ(CRV_ReadTabletY(-1), 0);
  EXPECT_EQ(CRV_ReadRawTabletPressure(-1), 0);
  EXPECT_EQ(CRV_ReadRawTabletPressure(256), 0);
  // No more packets: the last pressure, then it climbs.
  EXPECT_EQ(CRV_ReadTabletPressure(3), 1);
  EXPECT_EQ(CRV_ReadTabletPressure(3), 26);
  // Queue emptied by the read.
  EXPECT_EQ(CRV_ReadTabletPackets(), 0);
}

TEST_F(TabletTest, PressureIsMeasuredFromTheAxisMinimum) {
  struct Case {
    int32_t min, max, raw, pressure, rawPressure;
  } const cases[] = {
      {100, 1123, 1123, 100, 100},  // top of the axis
      {100, 1123, 612, 50, 50},     // 512 above the minimum
      {100, 1123, 50, 1, 0},        // below the minimum counts as 0
      {100, 1123, 5000, 100, 100},  // above the maximum is capped
      {5, 5, 5, 1, 0},              // empty range: scale 0, no division
      {9, 3, 9, 1, 0},              // reversed range likewise
  };
  for (const Case& c : cases) {
    CRV_SetTabletPressureRange(c.min, c.max);
    ASSERT_EQ(CRV_InitTablet(nullptr), 1);
    CRV_PushTabletPacket(0, 0, 0, c.raw);
    ASSERT_EQ(CRV_ReadTabletPackets(), 1);
    EXPECT_EQ(CRV_ReadTabletPressure(0), c.pressure) << c.min << ".." << c.max << " " << c.raw;
    EXPECT_EQ(CRV_ReadRawTabletPressure(0), c.rawPressure) << c.raw;
  }
}

TEST_F(TabletTest, QueueKeepsTheNewestAndResetDropsQueuedPackets) {
  CRV_SetTabletPressureRange(0, 100);
  ASSERT_EQ(CRV_InitTablet(nullptr), 1);
  for (int32_t i = 0; i < 300; ++i) CRV_PushTabletPacket(0, i, 0, 50);
  ASSERT_EQ(CRV_ReadTabletPackets(), 256);
  EXPECT_EQ(CRV_ReadTabletX(0), 44);  // the 44 oldest gave way
  EXPECT_EQ(CRV_ReadTabletX(255), 299);

  for (int32_t i = 0; i < 5; ++i) CRV_PushTabletPacket(0, i, 0, 50);
  CRV_ResetTabletPressure();
  EXPECT_EQ(CRV_ReadTabletPackets(), 0);
  EXPECT_EQ(CRV_ReadTabletPressure(0), 10);

  // A second init replaces the first context; ending the feed closes it.
  CRV_PushTabletPacket(0, 7, 0, 50);
  ASSERT_EQ(CRV_InitTablet(nullptr), 1);
  CRV_EndTabletFeed();
  EXPECT_EQ(CRV_ReadTabletPackets(), 0);
  EXPECT_EQ(CRV_PushTabletPacket(0, 1, 1, 1), 0);
}

TEST(TabletRawEventTest, ValuatorsBecomePackets) {
  tablet::PenDevice pen;
  pen.xValuator = 0, pen.yValuator = 1, pen.pressureValuator = 2;
  pen.x = {0, 10000}, pen.y = {0, 5000}, pen.pressure = {0, 2047};

  const uint32_t all = 0b111;
  const double full[] = {5000, 2500, 1024};
  tablet::Packet p = tablet::PacketFromRaw(pen, {&all, 1, full, 3}, 1001, 501, {});
  EXPECT_EQ(p.x, 500);  // half of 0..1000
  EXPECT_EQ(p.y, 250);
  EXPECT_EQ(p.pressure, 1024);
  EXPECT_EQ(p.status, 0);

  // Only pressure changed: the position stays; values beyond the axis clamp.
  const uint32_t pressureOnly = 0b100;
  const double harder[] = {9999};
  p = tablet::PacketFromRaw(pen, {&pressureOnly, 1, harder, 1}, 1001, 501, p);
  EXPECT_EQ(p.x, 500);
  EXPECT_EQ(p.y, 250);
  EXPECT_EQ(p.pressure, 2047);

  // The eraser end marks its packets; a value that is not a number is ignored,
  // and a mask claiming more values than sent reads no further.
  pen.eraser = true;
  const double odd[] = {NAN, 5000};
  p = tablet::PacketFromRaw(pen, {&all, 1, odd, 2}, 1001, 501, p);
  EXPECT_EQ(p.status, tablet::kStatusInvert);
  EXPECT_EQ(p.x, 500);
  EXPECT_EQ(p.y, 500);
  EXPECT_EQ(p.pressure, 2047);
}

TEST_F(TabletTest, UnderXvfbWithoutAPenThereIsNoTablet) {
  std::optional<crv::test::Xvfb> server;
  server.emplace();
  if (!server->Installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(server->Running()) << "Xvfb did not start";
  crv::test::DisplayEnv env;
  setenv("DISPLAY", server->Name().c_str(), 1);
  EXPECT_EQ(CRV_InitTablet(nullptr), 0);  // the virtual mouse has no pressure axis
  CRV_ResetTabletPressure();
  EXPECT_EQ(CRV_ReadTabletPackets(), 0);
  EXPECT_EQ(CRV_ReadTabletPressure(0), 10);
  EXPECT_EQ(CRV_ReadTabletPressure(0), 35);

  // Positions of a fed pen are read relative to the window's client origin.
  xcb_connection_t* c = xcb_connect(server->Name().c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(c), 0);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 30, 40, 64, 64, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // round trip
  CRV_SetTabletPressureRange(0, 1023);
  ASSERT_EQ(CRV_InitTablet(reinterpret_cast<void*>(uintptr_t(window))), 1);
  CRV_SetTabletOrigin();
  CRV_PushTabletPacket(0, 100, 100, 512);
  ASSERT_EQ(CRV_ReadTabletPackets(), 1);
  EXPECT_EQ(CRV_ReadTabletX(0), 70);
  EXPECT_EQ(CRV_ReadTabletY(0), 60);
  xcb_disconnect(c);
}

}  // namespace
