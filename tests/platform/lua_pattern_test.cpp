// The bounded pattern functions give the interpreter's results, on pinned
// cases of every pattern feature and on seeded random small inputs.
#include <gtest/gtest.h>

#include <random>

#include "support/pattern_oracle.h"

namespace crv_test {
namespace {

// Each row is one call to PatternOracle::Compare: subject, pattern, start position and
// replacement, and the call must return an empty string; the pinned test walks these rows, the
// random test builds its own arguments with a fixed replacement.
struct Row {
  const char* s;
  const char* p;
  int init;
  const char* repl;
};

// Start positions also lie outside the subject: 10 is past the end of "abc", -10 is before its
// start, and -3 counts back from the end. Malformed patterns such as "[a" belong here too, since
// both sides must agree on them as well.
const Row kRows[] = {
    {"hello world", "o w", 1, "%0"},
    {"hello world", "l+", 1, "<%0>"},
    {"hello world", "^h(.-)o", 1, "%1"},
    {"hello", "(l)(l)", 1, "%2%1"},
    {"key = value", "(%w+)%s*=%s*(%w+)", 1, "%2=%1"},
    {"f(a(b)c)d", "%b()", 1, "[]"},
    {"THE (quick) fox", "%f[%a]%a+", 1, "w"},
    {"a.b.c", ".", -3, "%%"},
    {"x = 12.5e3", "[%d%.e]+", 5, "n"},
    {"abc", "()b()", 1, "%1"},
    {"aaa", "a-", 1, "-"},
    {"aaa", "a*?", 1, "?"},
    {"", "", 1, "e"},
    {"abc", "", 10, "e"},
    {"[x]", "[]]", 1, "y"},
    {"a-b", "[a-]", 1, "."},
    {"a^b", "[^^]", 1, "."},
    {"end$", "$", 1, "E"},
    {"x$y", "x$y", 1, "z"},
    {"abab", "(ab)%1", 1, "r"},
    {"abc", "%", 1, ""},
    {"abc", "[a", 1, ""},
    {"abc", "(()", 1, ""},
    {"abc", "%1", 1, ""},
    {"abc", "a)", 1, ""},
    {"abc", "%b", 1, ""},
    {"abc", "%f", 1, ""},
    {"abc", "(a)", 1, "%2"},
    {"a\0b", "%z", 1, "0"},
    {"\xff\x80", "[\x80-\xff]+", 1, "hi"},
    {"UPPER lower", "%u+", 1, "%0%0"},
    {"tab\there", "%s", 1, "_"},
    {"x1y2", "%D", 1, "-"},
    {"a,b,,c", "([^,]*)", 1, "<%1>"},
    {"abc", "b", -10, "B"},
};

TEST(LuaPattern, PinnedCasesMatchTheInterpreter) {
  PatternOracle oracle;
  for (const Row& r : kRows) {
    // strlen would stop at the NUL and drop the byte that %z has to match, so that row's length is
    // given as 3.
    const std::string s(r.s, r.s == std::string("a\0b") ? 3 : std::strlen(r.s));
    EXPECT_EQ(oracle.Compare(s, r.p, r.init, r.repl), "") << "'" << r.s << "' '" << r.p << "'";
  }
}

TEST(LuaPattern, RandomSmallInputsMatchTheInterpreter) {
  PatternOracle oracle;
  static const char kPatternBytes[] = "ab.%()[]^$*+-?adswbf1z";
  static const char kSubjectBytes[] = "aabb()[] x1";
  // The fixed seed repeats the same 3000 cases on every run, so the index in a failure message
  // identifies its case.
  std::mt19937 rng(20270102);
  for (int i = 0; i < 3000; ++i) {
    std::string s, p;
    const int sl = int(rng() % 10), pl = int(rng() % 8);
    // The - 1 keeps the terminating NUL of the array out of the draw.
    for (int k = 0; k < sl; ++k) s += kSubjectBytes[rng() % (sizeof kSubjectBytes - 1)];
    for (int k = 0; k < pl; ++k) p += kPatternBytes[rng() % (sizeof kPatternBytes - 1)];
    // Gives -6 to 6, which with subjects of 0 to 9 bytes covers zero and positions beyond either
    // end.
    const int init = int(rng() % 13) - 6;
    ASSERT_EQ(oracle.Compare(s, p, init, "<%0>"), "") << i << ": '" << s << "' '" << p << "'";
  }
}

}  // namespace
}  // namespace crv_test
