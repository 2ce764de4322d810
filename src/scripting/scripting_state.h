// The scripting record (Lua filter host, paint script writer).
#pragma once

namespace crv::scripting {

struct ScriptingState {};

}  // namespace crv::scripting
