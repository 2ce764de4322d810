/*
 * Checks the memory, metrics, directory, window placement and compositor queries. Memory figures
 * are tested twice: injected text passes through MemoryStatusFrom and MemoryMegabytes for exact
 * results, then the live exports are compared with another tool and with each other. The window
 * tests work through two pieces of shared state, the DISPLAY variable and the engine's host
 * window, which must both be set before an export is called. Tests that need an external program
 * skip themselves when it is not installed.
 */
#include "host/system_queries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/engine_state.h"
#include "corvane.h"
#include "support/xvfb.h"

namespace {

using crv::host::MemoryFigure;
using crv::host::MemoryMegabytes;
using crv::platform::MemorySources;
using crv::platform::MemoryStatusFrom;

// In megabytes: 8192 total, 4096 available, 1024 of swap with 512 free. MemFree differs from
// MemAvailable, so reading the wrong line would give 97 instead of 4096.
constexpr char kMeminfo[] =
    "MemTotal:        8388608 kB\n"
    "MemFree:          100000 kB\n"
    "MemAvailable:    4194304 kB\n"
    "SwapTotal:       1048576 kB\n"
    "SwapFree:         524288 kB\n";

TEST(SystemQueriesTest, MemoryFiguresFromInjectedSources) {
  struct Case {
    const char* what;
    MemorySources sources;
    // Page figures are physical plus swap: 8192 + 1024 = 9216 and 4096 + 512 = 4608. Under the
    // cgroup the capped values are used, 2048 + 1024 = 3072 and (2048 - 1536) + 512 = 1024. With
    // no address-space limit the virtual total is 134217728 MB, which is 128 TiB, less the VmSize
    // for the available figure.
    int32_t totalPhys, availPhys, totalPage, availPage, totalVirtual, availVirtual;
  } const cases[] = {
      // 8 GiB of physical memory reads as 8192; no limits anywhere.
      {"plain",
       {kMeminfo, "max\n", "", "VmSize:  1048576 kB\n"},
       8192,
       4096,
       9216,
       4608,
       134217728,
       134217728 - 1024},
      // A cgroup of 2 GiB with 1.5 GiB in use caps the physical figures.
      {"cgroup",
       {kMeminfo, "2147483648\n", "1610612736\n", "VmSize:  1048576 kB\n"},
       2048,
       512,
       3072,
       1024,
       134217728,
       134217728 - 1024},
      // An address-space limit of 4 GiB, 1 GiB of it mapped.
      {"rlimit",
       {kMeminfo, "", "", "VmSize:  1048576 kB\n", int64_t(4) << 30},
       8192,
       4096,
       9216,
       4608,
       4096,
       3072},
      // More mapped than the limit (as under sanitizers): none available, not negative.
      {"overmapped",
       {kMeminfo, "", "", "VmSize: 99999999999 kB\n", int64_t(4) << 30},
       8192,
       4096,
       9216,
       4608,
       4096,
       0},
      // Unreadable sources give zeros.
      {"empty", {"", "", "", ""}, 0, 0, 0, 0, 134217728, 134217728},
      // Figures above the int32 range of megabytes clamp.
      {"huge",
       {"MemTotal: 9999999999999 kB\nMemAvailable: 9999999999999 kB\n", "", "", ""},
       2147483647,
       2147483647,
       2147483647,
       2147483647,
       134217728,
       134217728},
  };
  for (const Case& c : cases) {
    const crv::platform::MemoryStatus s = MemoryStatusFrom(c.sources);
    EXPECT_EQ(MemoryMegabytes(s, MemoryFigure::TotalPhys), c.totalPhys) << c.what;
    EXPECT_EQ(MemoryMegabytes(s, MemoryFigure::AvailPhys), c.availPhys) << c.what;
    EXPECT_EQ(MemoryMegabytes(s, MemoryFigure::TotalPage), c.totalPage) << c.what;
    EXPECT_EQ(MemoryMegabytes(s, MemoryFigure::AvailPage), c.availPage) << c.what;
    EXPECT_EQ(MemoryMegabytes(s, MemoryFigure::TotalVirtual), c.totalVirtual) << c.what;
    EXPECT_EQ(MemoryMegabytes(s, MemoryFigure::AvailVirtual), c.availVirtual) << c.what;
  }
}

// The live figures agree with free(1), which reads the same kernel counters.
TEST(SystemQueriesTest, LiveMemoryAgreesWithFree) {
  // The shell starts even when free is missing, so popen still succeeds; total then stays -1 and
  // the test skips below.
  FILE* pipe = popen("free -m 2>/dev/null", "r");
  if (pipe == nullptr) GTEST_SKIP();
  char line[512];
  long total = -1;
  while (std::fgets(line, sizeof line, pipe))
    if (std::sscanf(line, "Mem: %ld", &total) == 1) break;
  pclose(pipe);
  if (total < 0) GTEST_SKIP() << "free is not installed";
  const int32_t ours = CRV_GetTotalPhyMemory();
  EXPECT_GT(ours, 0);
  // The extra megabyte allows for rounding.
  EXPECT_LE(ours, total + 1);  // a cgroup limit may make ours smaller
  EXPECT_LE(CRV_GetAvailPhyMemory(), ours);
  EXPECT_GE(CRV_GetTotalPgMemory(), ours);
  EXPECT_LE(CRV_GetAvailVirMemory(), CRV_GetTotalVirMemory());
}

TEST(SystemQueriesTest, FixedMetricsAndDirectory) {
  // A classic desktop's metrics with the padded border added.
  EXPECT_EQ(CRV_GetWindowBackgroundColor(), 0x00F0F0F0);
  EXPECT_EQ(CRV_GetWindowTextColor(), 0);
  EXPECT_EQ(CRV_GetWindowCaptionSize(), 26);
  EXPECT_EQ(CRV_GetWindowSmallCaptionSize(), 21);
  EXPECT_EQ(CRV_GetWindowFixedFrameSize(), 7);
  EXPECT_EQ(CRV_GetWindowSizedFrameSize(), 8);
  const char* dir = CRV_GetDirInfo();
  ASSERT_NE(dir, nullptr);
  struct stat st {};
  EXPECT_EQ(stat(dir, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// Sets the engine's host window for one test.
class HostWindow {
 public:
  // The initializer saves the old window before the body overwrites it. The destructor puts it
  // back even when a failed ASSERT leaves the test early.
  explicit HostWindow(uintptr_t window) : saved_(crv::Engine().core.hostWindow) {
    crv::Engine().core.hostWindow = reinterpret_cast<void*>(window);
  }
  ~HostWindow() { crv::Engine().core.hostWindow = saved_; }

 private:
  void* saved_;
};

TEST(SystemQueriesTest, WithoutADisplayNothingMoves) {
  crv::test::DisplayEnv env;
  unsetenv("DISPLAY");
  // A non-zero id, so the 0 expected below cannot be put down to an unset host window.
  HostWindow host(0x200001);
  EXPECT_EQ(CRV_SetWindowBasePos(100, 50, 900, 650), 0);
  EXPECT_EQ(CRV_IsCompositionEnabled(), 0);
}

TEST(SystemQueriesTest, PlacementAndCompositionUnderXvfb) {
  std::optional<crv::test::Xvfb> server;
  server.emplace();
  if (!server->Installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(server->Running()) << "Xvfb did not start";
  crv::test::DisplayEnv env;
  setenv("DISPLAY", server->Name().c_str(), 1);
  // xcb_connect does not return null on failure, so the error has to be asked for separately.
  xcb_connection_t* c = xcb_connect(server->Name().c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(c), 0);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 64, 64, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_map_window(c, window);
  // Requests are buffered on this connection; unflushed, the window might not exist yet when the
  // export looks for it.
  xcb_flush(c);

  {
    HostWindow host(window);
    EXPECT_EQ(CRV_SetWindowBasePos(100, 50, 900, 650), 1);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->x, 100);
    EXPECT_EQ(g->y, 50);
    EXPECT_EQ(g->width, 800);  // (100, 50) .. (899, 649) inclusive
    EXPECT_EQ(g->height, 600);
    std::free(g);
    // Left equals right, so the width is 0.
    EXPECT_EQ(CRV_SetWindowBasePos(10, 10, 10, 20), 0);  // empty
  }
  {
    // An id that was never created on the server.
    HostWindow missing(window + 1000);
    EXPECT_EQ(CRV_SetWindowBasePos(0, 0, 10, 10), 0);
  }

  // Plain Xvfb has no compositor; owning _NET_WM_CM_S0 is being one.
  EXPECT_EQ(CRV_IsCompositionEnabled(), 0);
  // 13 is the length of the name; the 0 before it creates the atom if it does not exist.
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WM_CM_S0"), nullptr);
  ASSERT_NE(atom, nullptr);
  xcb_set_selection_owner(c, window, atom->atom, XCB_CURRENT_TIME);
  std::free(atom);
  // The server handles one connection's requests in order, so this reply proves the ownership
  // change has taken effect before the export asks.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // round trip
  EXPECT_EQ(CRV_IsCompositionEnabled(), 1);
  // Disconnecting destroys the window and gives up the selection, so it must come after the last
  // check.
  xcb_disconnect(c);
}

}  // namespace
