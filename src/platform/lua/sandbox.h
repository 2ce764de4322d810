// A Lua state for untrusted scripts: the engine allocator's byte cap, the
// count hook, and only the library functions that cannot reach files,
// programs, native code, the host's process-wide state or unbounded C loops.
//
//   base       without dofile, loadfile, load, getfenv, setfenv, newproxy,
//              gcinfo; loadstring for source text only (1 MiB); collectgarbage
//              with "count", "collect", "step"; pcall and xpcall re-raise an
//              abort; print goes to the run's text sink
//   coroutine  resume and wrap nest at most kMaxCoroutineDepth deep
//   string     without dump; bounded find, match, gmatch, gsub, rep
//   table      insert only at positions 1..#t+1
//   math       random and randomseed on a per-run generator
//   os         clock, date, difftime, time
//   io, package, debug: absent
#pragma once

#include <cstddef>
#include <string>

#include "platform/lua/lua.h"
#include "platform/lua/run_control.h"

namespace crv::platform::lua {

constexpr size_t kMaxScriptBytes = size_t(4) << 20;
constexpr size_t kMaxLoadstringBytes = size_t(1) << 20;

// A new sandboxed state whose allocator answers to control (which must
// outlive it), or null when it could not be built. control.Arm(L) then arms
// the time and cancel bounds.
lua_State* NewSandbox(RunControl& control);

// Reads a script file the engine opens itself: a regular file of at most
// kMaxScriptBytes, source text only (a precompiled chunk is refused: the
// interpreter does not verify bytecode). A first line starting with '#' is
// skipped as the stand-alone interpreter does. On success the chunk is on the
// stack; otherwise error holds the reason.
bool LoadScriptFile(lua_State* L, const char* path, std::string& error);

// The error value at idx as text, without running metamethods.
std::string ErrorText(lua_State* L, int idx);

// Refuses a precompiled chunk: true when text starts with the bytecode signature.
inline bool IsBinaryChunk(const char* text, size_t length) {
  return length > 0 && text[0] == LUA_SIGNATURE[0];
}

// The replacements, exposed for tests and the fuzz target.
int BoundedFind(lua_State* L);
int BoundedMatch(lua_State* L);
int BoundedGmatch(lua_State* L);
int BoundedGsub(lua_State* L);

}  // namespace crv::platform::lua
