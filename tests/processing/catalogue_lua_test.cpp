// "Lua Filter" through the catalogue: the call's path, seed, sliders, options
// and flags reach the script as its globals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "processing/catalogue_fixture.h"

namespace {

using crv::test::CallArgs;
using crv::test::RunFilter;
using LuaFilterRecipe = crv::test::CataloguePage;

std::string WriteScript(const std::string& text) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("corvane-lua-recipe-" + std::to_string(getpid()) + ".lua"))
                               .string();
  std::ofstream(path) << text;
  return path;
}

TEST_F(LuaFilterRecipe, RunsTheScriptWithTheCallsValues) {
  // Every pixel becomes a fixed colour carrying the call's values, where the
  // layer is opaque: red = slider 1 (0.2), green = the seed / 255, blue = the
  // first style / 255 when flag 3 is set (styles count from 1: option + 1).
  const std::string path = WriteScript(
      "for y = bound_y0, bound_y1 do for x = bound_x0, bound_x1 do\n"
      "  local b = 0\n"
      "  if flagVal3 then b = styleVal1 / 255 end\n"
      "  set_rgb(x, y, sliderVal1, variantVal / 255, b)\n"
      "end end\n");
  const std::vector<uint8_t> before = Layer();
  CallArgs args;
  args.seed = 51;
  args.s[0] = 200;
  args.option = 102;
  args.f[2] = 1;
  args.path = path.c_str();
  EXPECT_EQ(RunFilter("Lua Filter", args), 1);
  const std::vector<uint8_t> after = Layer();
  std::remove(path.c_str());
  int opaque = 0;
  for (size_t i = 0; i < after.size(); i += 4) {
    EXPECT_EQ(after[i + 3], before[i + 3]) << i;  // alpha kept
    if (before[i + 3] != 255) continue;
    ++opaque;
    EXPECT_EQ(after[i], 51) << i;      // trunc(0.2 * 255)
    EXPECT_EQ(after[i + 1], 51) << i;  // 51 / 255 back to 51
    EXPECT_EQ(after[i + 2], 103) << i;
  }
  EXPECT_GT(opaque, 0);
}

TEST_F(LuaFilterRecipe, AMissingOrFailingScriptChangesNothing) {
  const std::vector<uint8_t> before = Layer();
  CallArgs args;
  EXPECT_EQ(RunFilter("Lua Filter", args), 1);  // no path at all
  EXPECT_EQ(Layer(), before);
  const std::string path = WriteScript("set_rgb(0, 0, 1, 1, 1)\nerror('stop')\n");
  args.path = path.c_str();
  EXPECT_EQ(RunFilter("Lua Filter", args), 1);
  std::remove(path.c_str());
  EXPECT_EQ(Layer(), before);
  EXPECT_NE(std::string(CRV_GetLastError()).find("Lua Script Error"), std::string::npos);
}

}  // namespace
