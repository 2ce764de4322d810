// The subcommands of the program.
#pragma once

#include "cli.h"

namespace cli {

struct Command {
  const char* name;
  const char* usage;    // one line: arguments
  const char* summary;  // one line: what it does
  const char* help;     // the rest of --help
  int (*run)(Args& args, Reporter& out);
};

const Command* FindCommand(const char* name);
const Command* CommandsBegin();
const Command* CommandsEnd();

int RunDemo(Args& args, Reporter& out);
int RunConvert(Args& args, Reporter& out);
int RunResize(Args& args, Reporter& out);
int RunRotate(Args& args, Reporter& out);
int RunFlip(Args& args, Reporter& out);
int RunCrop(Args& args, Reporter& out);
int RunInfo(Args& args, Reporter& out);
int RunRender(Args& args, Reporter& out);
int RunPaint(Args& args, Reporter& out);
int RunText(Args& args, Reporter& out);
int RunFilter(Args& args, Reporter& out);
int RunFilters(Args& args, Reporter& out);
int RunLua(Args& args, Reporter& out);

int RunStudio(Args& args, Reporter& out);

// The resize filter names the engine knows, in its table's order.
const char* const* ResizeFilterNames();
bool IsResizeFilter(const std::string& name);

}  // namespace cli
