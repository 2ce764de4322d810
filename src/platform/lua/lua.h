// PUC Lua 5.1, built as C++ so that a Lua error unwinds C++ frames (no
// longjmp over destructors). The only place the interpreter's headers enter.
#pragma once

#include <lua.hpp>
