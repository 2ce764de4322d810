// corvane: a command-line host of the painting engine.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli.h"
#include "commands.h"
#include "corvane.h"

namespace {

// The caller picks the stream: stdout when usage was asked for, stderr when it accompanies an
// error.
void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: corvane COMMAND [ARGS] [-v|--verbose] [--quiet] [--threads N]\n\n"
               "commands:\n");
  for (const cli::Command* c = cli::CommandsBegin(); c != cli::CommandsEnd(); ++c)
    std::fprintf(to, "  %-8s %s\n", c->name, c->summary);
  std::fprintf(to, "\n'corvane COMMAND --help' describes one command.\n");
}

// The options printed at the end are the ones main takes itself before running a command, so a
// change there needs one here too.
void PrintHelp(const cli::Command& c) {
  std::printf("usage: corvane %s %s\n\n%s\n", c.name, c.usage, c.summary);
  if (c.help != nullptr && *c.help != '\0') std::printf("\n%s\n", c.help);
  std::printf("\n  -v, --verbose  print each stage with its time, and what was written\n");
  std::printf("  --quiet        print nothing but errors\n");
  std::printf("  --threads N    threads for the engine's row loops (default: all cores)\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return cli::kUsage;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return cli::kOk;
  }
  if (name == "--version") {
    int v = CRV_GetVersion();
    // The version packs two decimal digits each for the minor and patch parts: 10203 prints as
    // 1.2.3.
    std::printf("corvane %d.%d.%d\n", v / 10000, v / 100 % 100, v % 100);
    return cli::kOk;
  }
  // Looked up outside the try block because the handlers print command->name.
  const cli::Command* command = cli::FindCommand(name.c_str());
  if (command == nullptr) {
    std::fprintf(stderr, "corvane: unknown command '%s'\n\n", name.c_str());
    PrintUsage(stderr);
    return cli::kUsage;
  }
  try {
    cli::Args args(argc, argv, 2);
    // Tested before anything else is validated, so help appears even when the remaining arguments
    // are incomplete or conflict.
    if (args.TakeFlag("help")) {
      PrintHelp(*command);
      return cli::kOk;
    }
    // The shared options are removed here, before the command runs and rejects any option it does
    // not know.
    const bool quiet = args.TakeFlag("quiet"), verbose = args.TakeFlag("verbose");
    if (quiet && verbose) throw cli::UsageError("--quiet and --verbose exclude each other");
    cli::Reporter out(quiet     ? cli::Verbosity::kQuiet
                      : verbose ? cli::Verbosity::kVerbose
                                : cli::Verbosity::kNormal);
    std::string threads = args.TakeOption("threads");
    // Without --threads the engine's own setting is left alone.
    if (!threads.empty()) CRV_SetThreadCount(cli::ParseInt(threads, 1, 256, "thread count"));
    return command->run(args, out);
  } catch (const cli::UsageError& e) {
    std::fprintf(stderr, "corvane %s: %s\n(see 'corvane %s --help')\n", command->name, e.what(),
                 command->name);
    return cli::kUsage;
  } catch (const cli::Failure& e) {
    std::fprintf(stderr, "corvane %s: %s\n", command->name, e.what());
    return cli::kEngineFailure;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane %s: %s\n", command->name, e.what());
    return cli::kEngineFailure;
  }
}
