// Scripts are downloaded and shared: every way out of the sandbox and every
// way to hang or exhaust the host ends as one script error, quickly, with the
// host alive and the layer as it was.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

#include "platform/lua/lua.h"
#include "scripting/lua_filter.h"
#include "scripting/lua_fixture.h"

namespace crv_test {
namespace {

// Runs hostile scripts under a small time budget and memory limit and expects each to end in one
// reported error. The limits are set after the base SetUp, which would otherwise replace the
// budget with its own; the base TearDown resets both.
class LuaSandbox : public LuaFixture {
 protected:
  void SetUp() override {
    LuaFixture::SetUp();
    CRV_SetLuaTimeBudget(150);
    CRV_SetLuaMemoryLimit(32);
  }

  // Runs a hostile script: one script error naming `text`, within 5 s, layer intact.
  void ExpectRefused(const std::string& path, const char* text) {
    const auto start = std::chrono::steady_clock::now();
    // RunFile itself checks that no more than one error was reported.
    EXPECT_FALSE(RunFile(path));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Far above the budget set in SetUp, so a slow machine passes while a script that escapes its
    // bound fails.
    EXPECT_LT(seconds, 5.0);
    EXPECT_NE(LastErrorText().find(text), std::string::npos) << LastErrorText();
    EXPECT_EQ(Layer(), initial_);
    // The source buffer has to be intact as well, or the next run would read leftovers of this
    // one.
    EXPECT_EQ(0, std::memcmp(Source(), initial_.data(), W * H * 4));
  }

  // Bytecode of a small function, made by an ordinary interpreter.
  static std::string Bytecode() {
    // A separate interpreter with the full libraries is needed because string.dump is not
    // available to filter scripts.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    EXPECT_EQ(luaL_dostring(L, "return string.dump(function() return 1 end)"), 0);
    size_t n;
    const char* s = lua_tolstring(L, -1, &n);
    // Copied with its length, since bytecode contains zero bytes, and before lua_close frees the
    // string.
    std::string out(s, n);
    lua_close(L);
    return out;
  }
};

// One row of the tables below. The name only labels a failure; the text is searched for in the
// error message, so a script that fails for some other reason does not pass.
struct Case {
  const char* name;
  const char* script;
  const char* text;  // part of the error
};

// Ways out: files, programs, native code, the environment, the interpreter's
// own hooks, the host's process-wide state.
const Case kEscapes[] = {
    {"io.open", "io.open('/etc/passwd')", "global 'io'"},
    {"os.execute", "os.execute('true')", "field 'execute'"},
    {"os.remove", "os.remove(KEEP)", "field 'remove'"},
    {"os.getenv", "os.getenv('HOME')", "field 'getenv'"},
    {"os.setlocale", "os.setlocale('C')", "field 'setlocale'"},
    {"os.exit", "os.exit(1)", "field 'exit'"},
    {"require", "require('os')", "global 'require'"},
    {"package.loadlib", "package.loadlib('libc.so.6', 'system')", "global 'package'"},
    {"dofile", "dofile(KEEP)", "global 'dofile'"},
    {"loadfile", "loadfile(KEEP)", "global 'loadfile'"},
    {"load", "load(function() return nil end)", "global 'load'"},
    {"string.dump", "loadstring(string.dump(print))", "field 'dump'"},
    {"getfenv", "getfenv(0).io.open('x')", "global 'getfenv'"},
    {"setfenv", "setfenv(get_rgb, {})", "global 'setfenv'"},
    {"debug.sethook", "debug.sethook()", "global 'debug'"},
    {"newproxy", "newproxy(true)", "global 'newproxy'"},
    {"gcinfo", "gcinfo()", "global 'gcinfo'"},
    {"string metatable", "getmetatable('').__index.dump(print)", "field 'dump'"},
    {"collectgarbage stop", "collectgarbage('stop')", "invalid option 'stop'"},
    {"registry os",
     "for k in pairs(os) do assert(k == 'clock' or k == 'date' or k == 'difftime'"
     " or k == 'time', k) end error('only four')",
     "only four"},
};

// Each script gets KEEP, the path of a real file, as a global on its own first line. Missing
// functions show up as Lua errors that name the global or field, which is what the expected texts
// look for.
TEST_F(LuaSandbox, EveryEscapeEndsAsAScriptError) {
  const std::string keep = WriteFile("keep.txt", "keep");
  for (const Case& c : kEscapes) {
    SCOPED_TRACE(c.name);
    ExpectRefused(WriteFile("s.lua", "KEEP = '" + keep + "' " + c.script), c.text);
  }
  struct stat st {};
  // The file must outlive the scripts that tried to remove or run it.
  EXPECT_EQ(stat(keep.c_str(), &st), 0);
}

// Tries bytecode by three routes: as the script file, behind a '#' line, and as a string handed to
// loadstring.
TEST_F(LuaSandbox, PrecompiledChunksAreRefusedEverywhere) {
  const std::string code = Bytecode();
  // Precompiled Lua chunks begin with the escape character; this confirms that the sample really
  // is one.
  ASSERT_EQ(code[0], '\033');
  ExpectRefused(WriteFile("bytecode.luac", code), "precompiled chunks are refused");
  // After a '#' line the rest is read as text, so the bytecode is a syntax error.
  ExpectRefused(WriteFile("hashbang.luac", "#!/usr/bin/lua\n" + code), "unexpected symbol");
  std::string literal = "assert(loadstring('";
  // Writes each byte as a decimal escape, so 27 becomes \27. The next escape starts with a
  // backslash, so a short number cannot merge with following digits. The unsigned type keeps bytes
  // from 128 up from turning negative.
  for (unsigned char ch : code) literal += "\\" + std::to_string(ch);
  literal += "'))";
  ExpectRefused(WriteFile("s.lua", literal), "precompiled chunks are refused");
}

// Ways to hang or exhaust: each is stopped by a bound.
const Case kDenials[] = {
    {"endless loop", "while true do end", "ran out of time"},
    {"loop inside pcall", "while true do pcall(function() while true do end end) end",
     "ran out of time"},
    {"xpcall handler", "xpcall(function() while true do end end, function() while true do end end)",
     "ran out of time"},
    {"error in a loop", "while true do pcall(error, 'x') end", "ran out of time"},
    {"coroutine swallow",
     "local co = coroutine.wrap(function() while true do end end)"
     " while true do pcall(co) end",
     "ran out of time"},
    {"backtracking pattern", "string.find(string.rep('a', 4000), string.rep('a*', 20) .. 'b')",
     "ran out of time"},
    {"backtracking gsub", "string.gsub(string.rep('a', 3000), string.rep('a-', 12) .. 'b', '')",
     "ran out of time"},
    {"deep pattern", "string.find(string.rep('a', 1000), string.rep('a?', 1000))",
     "pattern too complex"},
    {"rep bomb", "local s = string.rep('', 2^31 - 1) assert(s == '') string.rep('ab', 2^30)",
     "string.rep: result too large"},
    {"rep through the metatable", "('x'):rep(2^31 - 1)", "string.rep: result too large"},
    {"string doubling", "local s = 'x' while true do s = s .. s end", "memory limit"},
    {"table growth", "local t = {} local i = 1 while true do t[i] = {i} i = i + 1 end",
     "memory limit"},
    {"memory error in pcall", "local t = {} while true do pcall(function() t[#t + 1] = {} end) end",
     "memory limit"},
    {"table.insert far away", "table.insert({}, -2^31, 1)", "position out of bounds"},
    {"lua recursion", "local function f() return 1 + f() end f()", "stack overflow"},
    {"metamethod recursion",
     "local t = setmetatable({}, {__index = function(t, k) return t[k] end}) return t.x",
     "C stack overflow"},
    {"coroutine chain",
     "local function nest() return coroutine.resume(coroutine.create(nest)) end pcall(nest)",
     "coroutines nested too deeply"},
    {"huge loadstring", "loadstring(string.rep(' ', 2^20 + 1))", "larger than 1 MiB"},
    {"deep syntax", "assert(loadstring('return ' .. string.rep('(', 100000)))",
     "too many syntax levels"},
    {"sort comparator",
     "local t = {} for i = 1, 1000 do t[i] = i end"
     " table.sort(t, function(a, b) while true do end end)",
     "ran out of time"},
};

// The bounds differ by case: time, memory, pattern depth, recursion, nesting and size of a result
// or source. Several scripts wrap the endless work in pcall, xpcall or a coroutine, so running out
// of time or memory must end the run even where the script tries to catch the error and carry on.
// Each run starts with a budget of its own.
TEST_F(LuaSandbox, EveryDenialOfServiceEndsAsAScriptError) {
  for (const Case& c : kDenials) {
    SCOPED_TRACE(c.name);
    ExpectRefused(WriteFile("s.lua", c.script), c.text);
  }
}

// Without a watchdog thread the interpreter polls through a permanent count hook.
TEST_F(LuaSandbox, ThePermanentCountHookBoundsToo) {
  // The script loops inside pcall again, so the hook has to stop it as firmly as the default mode
  // does.
  crv::scripting::SetHookInterval(1000);
  ExpectRefused(WriteFile("s.lua", "while true do pcall(function() while true do end end) end"),
                "ran out of time");
  // The interval is not tied to the page or the fixture, so it is put back for the tests that
  // follow. The checks in between do not return early, so this line is reached.
  crv::scripting::SetHookInterval(crv::scripting::kDefaultHookInterval);
}

TEST_F(LuaSandbox, TheHostCanCancelARun) {
  CRV_SetLuaTimeBudget(0);  // the 30 s default: only the cancel ends it
  // The cancel arrives from the debug callback, before the loop has begun, and must be remembered
  // until the interpreter next looks for it. Ending within five seconds rules out the default
  // budget as the cause.
  log_.onDebug = [] { CRV_CancelLuaFilter(); };
  ExpectRefused(WriteFile("s.lua", "output_debug_string('go') while true do end"), "cancelled");
  // The request belonged to that run: the next one runs.
  log_.onDebug = nullptr;
  EXPECT_TRUE(Run("set_rgb(0, 0, 0, 0, 0)"));
}

// Escape has two outcomes. A script that polls is_escape() receives the press and finishes
// normally with its pixel written; one that never asks is cancelled.
TEST_F(LuaSandbox, EscapeLeavesAPollingScriptItsChanceThenCancels) {
  CRV_SetLuaTimeBudget(0);
  log_.onDebug = [] { CRV_PressEscape(); };
  EXPECT_TRUE(
      Run("output_debug_string('go') while is_escape() == 0 do end set_rgb(0, 0, 0, 0, 0)"));
  EXPECT_EQ(Layer()[0], 0);
  // The first run changed the layer, and ExpectRefused compares with initial_, so layer and source
  // are restored first. The callback stays in place and presses Escape in the second run too.
  CRV_LoadRGBA32(initial_.data(), W * 4, 0);
  CRV_IPLAllocSrcBuffer32();
  ExpectRefused(WriteFile("s.lua", "output_debug_string('go') while true do end"), "cancelled");
}

// The C generator is shared by the whole process, so scripts must neither seed it nor draw from
// it. Within the script, equal seeds still repeat the sequence, and random(3, 5) yields whole
// numbers with both ends included.
TEST_F(LuaSandbox, RandomNumbersLeaveTheHostGeneratorAlone) {
  srand(42);
  const int expected = rand();
  // Seeding again rewinds the generator, so the next rand() must equal the value just taken. One
  // call to rand or srand made on behalf of the script would shift it.
  srand(42);
  ASSERT_TRUE(
      Run("math.randomseed(7) local a = math.random() math.randomseed(7)"
          " assert(a == math.random()) local n = math.random(3, 5)"
          " assert(n >= 3 and n <= 5 and n == math.floor(n))"));
  EXPECT_EQ(rand(), expected);
}

}  // namespace
}  // namespace crv_test
