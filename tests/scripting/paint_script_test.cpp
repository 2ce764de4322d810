// The paint script: exact lines with CR LF, every value line present, strings
// that cannot add commands, numbers that ignore the locale, and one fixed
// file that is never reached through a symbolic link.
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "scripting/lua_fixture.h"

namespace crv_test {
namespace {

// Drives the paint_ functions from short Lua snippets and compares the file they leave with the
// exact text expected. SetUp makes the scripts folder and sets the start directory, so each test
// only has to run a snippet and then read the result through File(), or check through Exists()
// that nothing appeared. Expected text is built from Lines(), usually after Header(). A snippet
// that doesn't call paint_close is expected to leave a file without the final ScriptEnd line.
class PaintScript : public LuaFixture {
 protected:
  void SetUp() override {
    LuaFixture::SetUp();
    ASSERT_EQ(mkdir((dir_ + "/scripts").c_str(), 0755), 0);
    // Passed with a trailing slash here; a later test passes the bare directory and expects the
    // same file.
    CRV_SetStartDir((dir_ + "/").c_str());
  }
  std::string FilePath() const { return dir_ + "/scripts/luapaint.srp"; }
  std::string File() const {
    // Binary mode keeps the CR LF pairs for the comparison. A missing file reads as an empty
    // string, just like an empty one, so tests about absence use Exists().
    std::ifstream in(FilePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& path) const {
    struct stat st {};
    // lstat doesn't follow a final link, so even a dangling link counts as existing.
    return lstat(path.c_str(), &st) == 0;
  }
  // The lines of a command list, each ended by CR LF.
  static std::string Lines(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) out += std::string(l) + "\r\n";
    return out;
  }
  // The lines a fresh paint_open writes before any command. The seed is given as the text expected
  // in the file: paint_open(7) pairs with "7".
  static std::string Header(const char* seed) {
    return Lines({"1554", "Description", "1", " ", "RandomSeed", seed});
  }
};

TEST_F(PaintScript, AStrokeWritesTheExactLines) {
  ASSERT_TRUE(
      Run("paint_open('123') paint_stroke_start(10, 20) paint_stroke_pos(11, 21, 0.5)"
          " paint_stroke_stop() paint_close()"));
  // The start call yields DrawStart and a first SmoothPlot2 ending in 1, 0; the position call
  // yields 11, 21, 0.5 ending in 0, 0; the stop call yields a SmoothPlot2 ending in 0, 1 and then
  // DrawStop.
  EXPECT_EQ(File(), Lines({"1554",      "Description", "1",  " ",  "RandomSeed",  "123",
                           "DrawStart", "10",          "20", "-1", "SmoothPlot2", "0",
                           "0",         "0",           "1",  "0",  "SmoothPlot2", "11",
                           "21",        "0.5",         "0",  "0",  "SmoothPlot2", "0",
                           "0",         "0",           "0",  "1",  "DrawStop",    "1",
                           "ScriptEnd"}));
}

// Every paint_ function once, against a file written from the command table.
TEST_F(PaintScript, EveryCommandMatchesTheGoldenFile) {
  const std::string data = CORVANE_TEST_DATA_DIR "/lua/";
  ASSERT_TRUE(RunFile(data + "every_command.lua"));
  std::ifstream in(data + "every_command.srp", std::ios::binary);
  std::stringstream golden;
  golden << in.rdbuf();
  // An unreadable golden file would give an empty string, which could match an empty output; this
  // stops that from passing.
  ASSERT_FALSE(golden.str().empty());
  EXPECT_EQ(File(), golden.str());
}

TEST_F(PaintScript, ValuesColoursAndNumbersFollowTheLayout) {
  ASSERT_TRUE(Run(R"(
    paint_open(7)
    paint_brush_color(1, 0.5, 0)
    paint_line(1, 2, nil, 4)
    paint_dab(1/3, 1e20, -0.25)
    paint_brush_size(true)
    paint_set_color_banks('bank', 1, 0, 'x', 0.2, '0.5', nil)
    paint_mask_clear(99)
    paint_text("hi\r\nFilter\0x", {}, 3)
  )"));
  // Colours are scaled to 255 and cut, not rounded: 0.5 gives 127.5 and so 127, 0.2 gives 51, and
  // the string '0.5' counts as a number. Values that are nil, missing or of the wrong type become
  // 0, while the surplus 99 is dropped. In the text CR, LF and NUL each turn into a space, so
  // "Filter" can't start a line of its own.
  EXPECT_EQ(File(), Header("7") + Lines({"SetColor",
                                         "255",
                                         "127",
                                         "0",
                                         "Line2",
                                         "1",
                                         "2",
                                         "0",
                                         "4",
                                         "Dab",
                                         "0.33333333333333",
                                         "1e+20",
                                         "-0.25",
                                         "SetBrushSize",
                                         "0",
                                         "SetColorBanks",
                                         "bank",
                                         "255",
                                         "0",
                                         "0",
                                         "51",
                                         "127",
                                         "0",
                                         "0",
                                         "0",
                                         "0",
                                         "0",
                                         "0",
                                         "0",
                                         "MaskClear",
                                         "Text",
                                         "hi  Filter x",
                                         "0",
                                         "3",
                                         "0",
                                         "0",
                                         "0",
                                         "0",
                                         "0",
                                         "0",
                                         "0"}));
}

TEST_F(PaintScript, NumbersIgnoreTheDecimalCommaOfTheLocale) {
  // A host that follows the user's locale may have a decimal comma: one is
  // built privately, so the test does not depend on installed locales.
  const std::string build = "localedef -i de_DE -f UTF-8 '" + dir_ + "/de_DE.utf8' >/dev/null 2>&1";
  // LOCPATH makes setlocale search the test's directory, where localedef puts its result.
  setenv("LOCPATH", dir_.c_str(), 1);
  const bool comma = system(build.c_str()) == 0 && setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  if (!comma) {
    unsetenv("LOCPATH");
    GTEST_SKIP() << "no decimal-comma locale";
  }
  char probe[16];
  snprintf(probe, sizeof probe, "%.1f", 0.5);
  const bool ok = Run("paint_open(1) paint_brush_opacity(0.5) paint_close()");
  // The locale is reset before anything is asserted: a failing ASSERT returns at once and would
  // leave the decimal comma in force for later tests.
  setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  EXPECT_STREQ(probe, "0,5");  // the locale really was in force
  ASSERT_TRUE(ok);
  EXPECT_EQ(File(), Header("1") + Lines({"SetBrushOpacity", "0.5", "ScriptEnd"}));
}

TEST_F(PaintScript, NothingIsWrittenWithoutAnOpenFile) {
  // Calls made with no file open are ignored without raising a Lua error, so the run itself
  // succeeds.
  ASSERT_TRUE(Run("paint_line(1, 2, 3, 4) paint_close() paint_clear_page()"));
  EXPECT_FALSE(Exists(FilePath()));
}

TEST_F(PaintScript, AFileLeftOpenEndsWithoutItsKeywordAndReopeningTruncates) {
  ASSERT_TRUE(Run("paint_open(1) paint_fill_page() paint_open(2) paint_clear_page()"));
  // Only the second script remains: the fill written after paint_open(1) is gone, and no ScriptEnd
  // follows because neither file was closed.
  EXPECT_EQ(File(), Header("2") + Lines({"ClearPage"}));
  // A failed run closes the file too, keeping what was written.
  EXPECT_FALSE(Run("paint_open(3) paint_mask_invert() error('x')"));
  EXPECT_EQ(File(), Header("3") + Lines({"MaskInvert"}));
}

TEST_F(PaintScript, OnlyTheOneFileIsWrittenAndNeverThroughALink) {
  const std::string target = WriteFile("target.txt", "keep");
  // The file itself is a link: refused, the target unchanged.
  ASSERT_EQ(symlink(target.c_str(), FilePath().c_str()), 0);
  // A refused paint_open raises no error, so the run still succeeds and the refusal shows only in
  // the files.
  ASSERT_TRUE(Run("paint_open(1) paint_clear_page() paint_close()"));
  std::ifstream in(target);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
  // The link has to go first, because rmdir removes only an empty folder.
  unlink(FilePath().c_str());
  // The folder is a link: refused. No folder: not created.
  ASSERT_EQ(rmdir((dir_ + "/scripts").c_str()), 0);
  ASSERT_EQ(mkdir((dir_ + "/elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(symlink((dir_ + "/elsewhere").c_str(), (dir_ + "/scripts").c_str()), 0);
  ASSERT_TRUE(Run("paint_open(1) paint_close()"));
  EXPECT_FALSE(Exists(dir_ + "/elsewhere/luapaint.srp"));
  unlink((dir_ + "/scripts").c_str());
  ASSERT_TRUE(Run("paint_open(1) paint_close()"));
  EXPECT_FALSE(Exists(dir_ + "/scripts"));
  // An empty start directory opens nothing (no file in the working directory).
  CRV_SetStartDir("");
  ASSERT_TRUE(Run("paint_open(1) paint_close()"));
  // This path is relative on purpose: with an empty start directory, a plain join would end up in
  // the working directory.
  EXPECT_FALSE(Exists("scripts/luapaint.srp"));
}

TEST_F(PaintScript, AStartDirectoryWithoutItsSeparatorStillNamesTheFolder) {
  CRV_SetStartDir(dir_.c_str());
  ASSERT_TRUE(Run("paint_open(5) paint_close()"));
  EXPECT_EQ(File(), Header("5") + Lines({"ScriptEnd"}));
}

TEST_F(PaintScript, AnOversizedScriptEndsTheRun) {
  // The loop has no exit, so the run can end only through an error. Each paint_text adds 2^20
  // bytes, or 1 MiB, plus its short lines.
  EXPECT_FALSE(
      Run("local s = string.rep('x', 2^20) paint_open(1) while true do paint_text(s) end"));
  EXPECT_NE(LastErrorText().find("paint script larger than 64 MiB"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(FilePath().c_str(), &st), 0);
  // 63 texts with their short lines stay below 64 MiB and the 64th would cross it. The lower bound
  // shows that what was written before the error is kept.
  EXPECT_LE(st.st_size, int64_t(64) << 20);
  EXPECT_GT(st.st_size, int64_t(63) << 20);
}

}  // namespace
}  // namespace crv_test
