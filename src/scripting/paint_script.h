// The paint script a filter script can record for the host to replay: one
// file, startDir + "scripts/luapaint.srp", lines ending in CR LF. The engine
// only writes it; each paint_ function appends one command.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/lua/lua.h"

namespace crv::scripting {

constexpr int64_t kMaxPaintScriptBytes = int64_t(64) << 20;

// Creates or truncates the file (closing an open one first, without a closing
// keyword). Nothing is opened when the start directory is empty, when its
// "scripts" folder does not exist (it is not created) or when either the
// folder or the file is a symbolic link. False when nothing was opened.
bool OpenPaintScript();
// Writes what is pending and closes; nothing when no file is open.
void ClosePaintScript();
bool PaintScriptOpen();
// Appends text and CR LF; false when the file would exceed kMaxPaintScriptBytes.
bool PaintLine(std::string_view text);

// Registers paint_open, paint_close and every other paint_ function.
void RegisterPaintFunctions(lua_State* L);

// Numbers as the interpreter writes them ("%.14g"), whatever the locale.
std::string_view FormatNumber(double v, char (&buffer)[32]);

}  // namespace crv::scripting
