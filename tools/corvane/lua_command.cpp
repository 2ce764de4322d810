// lua: runs a filter script over an image file and, when the script recorded
// a paint script, replays it over the result with the paint command.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "corvane.h"
#include "session.h"

namespace cli {
namespace {

// Slider values are held in thousandths, so 0.5 is stored as 500; flags are 0 or 1. Anything not
// given on the command line stays 0.
struct FilterValues {
  int32_t sliders[6] = {};
  int32_t flags[6] = {};
  int32_t seed = 0;
};

// Shared between RunLua and the engine's callbacks, which get its address as their user pointer.
// It must therefore outlive the time the callbacks are registered.
struct HostState {
  bool failed = false;
  std::string error;
  bool quiet = false;
};

void OnMessage(const char* text, const char* caption, void* user) {
  auto* host = static_cast<HostState*>(user);
  // A script error arrives as a message with this exact caption. It is only recorded here, even
  // when quiet, and RunLua throws once the engine call has returned, so no exception passes
  // through the engine.
  if (std::string(caption) == "Lua Script Error") {
    host->failed = true;
    host->error = text;
  } else if (!host->quiet) {
    std::fprintf(stderr, "message: %s: %s\n", caption, text);
  }
}

void OnDebug(const char* text, void* user) {
  if (!static_cast<HostState*>(user)->quiet) std::fprintf(stderr, "debug: %s\n", text);
}

// --slider N=V (the value the script sees as sliderValN), --flag N, --seed S.
FilterValues ParseValues(Args& args) {
  FilterValues v;
  // The option may be repeated: each round takes one occurrence until TakeOption returns an empty
  // string.
  for (std::string s; !(s = args.TakeOption("slider")).empty();) {
    const size_t eq = s.find('=');
    if (eq == std::string::npos) throw UsageError("--slider takes N=VALUE, e.g. 1=0.5");
    const int32_t n = ParseInt(s.substr(0, eq), 1, 6, "slider number");
    char* end = nullptr;
    const std::string value = s.substr(eq + 1);
    const double d = std::strtod(value.c_str(), &end);
    // The negated comparison also refuses NaN. The limit of 1e6 keeps the scaled value within 1e9,
    // which fits in int32_t.
    if (value.empty() || *end != '\0' || !(std::fabs(d) <= 1e6))
      throw UsageError("slider value '" + value + "' is not a number");
    v.sliders[n - 1] = int32_t(std::lround(d * 1000));
  }
  for (std::string s; !(s = args.TakeOption("flag")).empty();)
    v.flags[ParseInt(s, 1, 6, "flag number") - 1] = 1;
  const std::string seed = args.TakeOption("seed");
  if (!seed.empty()) v.seed = ParseInt(seed, -2147483647, 2147483647, "seed");
  return v;
}

// A private start directory with the scripts folder the engine writes into.
struct StartDir {
  StartDir() {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/corvane-lua-XXXXXX";
    if (mkdtemp(name) == nullptr) throw Failure("cannot create a temporary directory");
    path = name;
    mkdir((path + "/scripts").c_str(), 0700);
  }
  ~StartDir() {
    // rmdir removes only empty directories, so the file goes first, then the inner folder, then
    // the outer one.
    unlink(PaintScript().c_str());
    rmdir((path + "/scripts").c_str());
    rmdir(path.c_str());
  }
  std::string PaintScript() const { return path + "/scripts/luapaint.srp"; }
  std::string path;
};

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  // Inserting no characters sets the stream's fail bit, so an empty or unopened source ends in the
  // exception as well.
  out << in.rdbuf();
  if (!out) throw Failure("cannot write " + to);
}

}  // namespace

int RunLua(Args& args, Reporter& out) {
  const FilterValues values = ParseValues(args);
  const bool quiet = out.quiet();
  args.RejectUnknownOptions();
  const auto& p = args.positional();
  if (p.size() != 3) throw UsageError("expected SCRIPT IN OUT");
  const std::string& script = p[0];
  const std::string& inPath = p[1];
  const std::string& outPath = p[2];
  if (!IsWritableExtension(LowerExtension(outPath)))
    throw UsageError("cannot write '" + outPath + "': unknown output extension");

  StartDir dir;
  HostState host;
  host.quiet = quiet;
  {
    // The inner block ends this session before RunPaint creates its own. The temporary directory
    // is declared outside it because the paint script is still needed afterwards.
    Session session;
    out.Stage("read " + inPath);
    session.LoadAsPage(session.Read(inPath));
    // Set before the script runs, so that a recorded paint script lands in the directory checked
    // below.
    CRV_SetStartDir((dir.path + "/").c_str());
    CRV_IPLAllocSrcBuffer32();
    CRV_IPLAllocDstBuffer32();
    out.Done();

    out.Stage("run " + script);
    CRV_SetLuaMessageCallback(OnMessage, &host);
    CRV_SetLuaDebugCallback(OnDebug, &host);
    const int32_t* s = values.sliders;
    const int32_t* f = values.flags;
    CRV_LuaFilterRun(script.c_str(), values.seed, s[0], s[1], s[2], s[3], s[4], s[5], 0, 0, f[0],
                     f[1], f[2], f[3], f[4], f[5]);
    // Detached before the failure check, because the throw would otherwise leave the engine
    // holding a pointer to a destroyed HostState.
    CRV_SetLuaMessageCallback(nullptr, nullptr);
    CRV_SetLuaDebugCallback(nullptr, nullptr);
    // Comes before Save, so a failed script writes no output image.
    if (host.failed) throw Failure("Lua Script Error: " + host.error);
    out.Done();
    session.Save(outPath);
  }
  // The directory was newly created for this run, so a file here can only have been recorded by
  // this script.
  if (!Exists(dir.PaintScript())) return kOk;

  // The recorded paint script is kept beside the output and replayed over it.
  const std::string kept = outPath + ".srp";
  CopyFile(dir.PaintScript(), kept);
  // Laid out like a real command line; the start index 2 given to Args skips the first two words.
  // The output image doubles as the background, which works because RunPaint reads the background
  // before it saves. With no --size, the page takes that image's dimensions.
  std::vector<std::string> words = {"corvane", "paint", kept, outPath, "--background", outPath};
  std::vector<char*> argv;
  // These pointers refer to the strings' own storage, so words must not be changed or destroyed
  // while paintArgs is in use.
  for (std::string& w : words) argv.push_back(w.data());
  Args paintArgs(int(argv.size()), argv.data(), 2);
  return RunPaint(paintArgs, out);
}

}  // namespace cli
