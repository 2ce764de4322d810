// Differential check of the bounded pattern functions against the
// interpreter's own: both run in one plain state (the interpreter's as
// string.*, the bounded ones as bounded.*) on the same subject, pattern and
// start, and their results, or both their failures, must agree.
#pragma once

#include <cstring>
#include <string>

#include "platform/lua/lua.h"
#include "platform/lua/sandbox.h"

namespace crv_test {

class PatternOracle {
 public:
  PatternOracle() {
    L_ = luaL_newstate();
    luaL_openlibs(L_);
    static const luaL_Reg kBounded[] = {{"find", crv::platform::lua::BoundedFind},
                                        {"match", crv::platform::lua::BoundedMatch},
                                        {"gmatch", crv::platform::lua::BoundedGmatch},
                                        {"gsub", crv::platform::lua::BoundedGsub},
                                        {nullptr, nullptr}};
    luaL_register(L_, "bounded", kBounded);
    lua_pop(L_, 1);
    // One call per function; the results joined into one comparable text.
    const char* kCompare = R"(
      local function pack(ok, ...)
        if not ok then return "error" end
        local out = {}
        for i = 1, select('#', ...) do out[i] = tostring((select(i, ...))) end
        return table.concat(out, "|")
      end
      local function collect(lib, s, p)
        local out = {}
        for a, b in lib.gmatch(s, p) do
          out[#out + 1] = tostring(a) .. "," .. tostring(b)
          if #out > 64 then break end
        end
        return table.concat(out, ";")
      end
      function compare(s, p, init, repl)
        for _, call in ipairs({
          function(lib) return lib.find(s, p, init) end,
          function(lib) return lib.find(s, p, init, true) end,
          function(lib) return lib.match(s, p, init) end,
          function(lib) return lib.gsub(s, p, repl) end,
          function(lib) return lib.gsub(s, p, function(a) return a and a:upper() end, 3) end,
          function(lib) return collect(lib, s, p) end}) do
          local a = pack(pcall(call, string))
          local b = pack(pcall(call, bounded))
          if a ~= b then return a .. " <> " .. b end
        end
        return nil
      end)";
    if (luaL_dostring(L_, kCompare) != 0) lua_error(L_);
  }
  ~PatternOracle() { lua_close(L_); }
  PatternOracle(const PatternOracle&) = delete;
  PatternOracle& operator=(const PatternOracle&) = delete;

  // Empty when both agree, else both results.
  std::string Compare(const std::string& s, const std::string& p, int init,
                      const std::string& repl) {
    lua_getglobal(L_, "compare");
    lua_pushlstring(L_, s.data(), s.size());
    lua_pushlstring(L_, p.data(), p.size());
    lua_pushinteger(L_, init);
    lua_pushlstring(L_, repl.data(), repl.size());
    if (lua_pcall(L_, 4, 1, 0) != 0) {
      std::string e = lua_tostring(L_, -1);
      lua_pop(L_, 1);
      return "harness: " + e;
    }
    std::string out = lua_isnil(L_, -1) ? "" : lua_tostring(L_, -1);
    lua_pop(L_, 1);
    return out;
  }

 private:
  lua_State* L_;
};

}  // namespace crv_test
