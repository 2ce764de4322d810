// paint: replays a paint-script file with the engine's brush.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "cli.h"
#include "commands.h"
#include "corvane.h"
#include "paint_script.h"
#include "painter.h"
#include "session.h"

namespace cli {
namespace {

// Strokes go to a layer of their own; layer 1 holds the background image, or stays blank when none
// is given.
constexpr int32_t kPaintLayer = 2;

// State of one replay. The counters keep three cases apart: keywords outside the file format,
// commands with bad values, and valid keywords that Apply has no branch for, which are tallied by
// name.
struct Replay {
  Painter painter{kPaintLayer};
  int64_t commands = 0;
  int64_t skipped = 0;
  int64_t malformed = 0;
  std::map<std::string, int64_t> unsupported;
};

// Reads n numbers from the command's values; false when one is not a number.
bool Numbers(const PaintCommand& c, size_t n, double* out) {
  // Surplus values are ignored. On failure out may already be partly filled, so callers must not
  // use it then.
  if (c.values.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!ParseNumber(c.values[i], out[i])) return false;
  return true;
}

// Clamps before converting, because casting a double that does not fit in int32_t is undefined.
// NaN fails the first comparison and gives lo. Fractions are cut off: with 0..255, 12.9 gives 12
// and 300 gives 255.
int32_t Whole(double v, int32_t lo, int32_t hi) {
  if (!(v >= lo)) return lo;
  if (v > hi) return hi;
  return static_cast<int32_t>(v);
}

// Runs one command; false when its values are not usable.
bool Apply(Replay& r, const PaintCommand& c) {
  double v[13];
  Painter& p = r.painter;
  const std::string& k = c.keyword;
  if (k == "DrawStart") {
    if (!Numbers(c, 2, v)) return false;
    p.BeginStroke(v[0], v[1]);
  } else if (k == "SmoothPlot2") {
    // x, y, pressure, start flag, stop flag: the flagged records only frame a stroke.
    if (!Numbers(c, 5, v)) return false;
    // Flagged records are accepted without drawing; strokes are opened by DrawStart, or by the
    // first plain record through StrokeTo, and closed by DrawStop.
    if (v[3] == 0 && v[4] == 0) p.StrokeTo(v[0], v[1], v[2]);
  } else if (k == "DrawStop") {
    p.EndStroke();
  } else if (k == "Dab") {
    if (!Numbers(c, 2, v)) return false;
    p.Dab(v[0], v[1]);
  } else if (k == "Line2") {
    if (!Numbers(c, 4, v)) return false;
    p.Line(v[0], v[1], v[2], v[3]);
  } else if (k == "SetBrushSize") {
    if (!Numbers(c, 1, v)) return false;
    p.SetSize(Whole(v[0], 1, 512));
  } else if (k == "SetBrushDensity") {
    if (!Numbers(c, 1, v)) return false;
    p.SetDensity(Whole(v[0], 1, 256));
  } else if (k == "SetBrushOpacity") {
    if (!Numbers(c, 1, v)) return false;
    p.SetOpacity(Whole(v[0], 0, 100));
  } else if (k == "SetColor") {
    if (!Numbers(c, 3, v)) return false;
    p.SetColor(Whole(v[0], 0, 255), Whole(v[1], 0, 255), Whole(v[2], 0, 255));
  } else if (k == "SetColorBanks") {
    // The bank's name comes first; the first four colours fill the engine's banks.
    if (c.values.size() < 13) return false;
    // Four colours of three components each. Numbers cannot be used because it starts at value 0,
    // which is the name here; hence the index i + 1.
    double banks[12];
    for (int i = 0; i < 12; ++i)
      if (!ParseNumber(c.values[i + 1], banks[i])) return false;
    CRV_SetColorBanks(Whole(banks[0], 0, 255), Whole(banks[1], 0, 255), Whole(banks[2], 0, 255),
                      Whole(banks[3], 0, 255), Whole(banks[4], 0, 255), Whole(banks[5], 0, 255),
                      Whole(banks[6], 0, 255), Whole(banks[7], 0, 255), Whole(banks[8], 0, 255),
                      Whole(banks[9], 0, 255), Whole(banks[10], 0, 255), Whole(banks[11], 0, 255));
  } else if (k == "SelectBrush") {
    // The first value is the preset number; the other two are kept for hosts.
    if (!Numbers(c, 1, v)) return false;
    // The lower limit is -1 and not 0 so that a negative number such as -5 stays invalid. Clamped
    // to 0 it would silently select the first preset.
    if (FindPreset(Whole(v[0], -1, 1000)) == nullptr) return false;
    p.SelectBrush(Whole(v[0], 0, 1000));
  } else if (k == "RandomSeed") {
    if (!Numbers(c, 1, v)) return false;
    // The remainder is smaller in magnitude than 2147483647, so the cast fits: 4294967296 becomes
    // 2. The sign of the value is kept.
    CRV_SetRandomSeed(static_cast<int32_t>(std::fmod(v[0], 2147483647.0)));
  } else if (k == "ScriptEnd") {
  } else {
    // Returns true because the command is well formed; false would make RunPaint count it as
    // malformed as well.
    r.unsupported[k] += 1;
    return true;
  }
  return true;
}

}  // namespace

int RunPaint(Args& args, Reporter& out) {
  std::string sizeText = args.TakeOption("size");
  std::string background = args.TakeOption("background");
  args.RejectUnknownOptions();
  const auto& p = args.positional();
  if (p.size() != 2) throw UsageError("expected SCRIPT OUT.png");
  const std::string& scriptPath = p[0];
  const std::string& outPath = p[1];
  if (!IsWritableExtension(LowerExtension(outPath)))
    throw UsageError("cannot write '" + outPath + "': unknown output extension");
  Size size{1024, 768};
  if (!sizeText.empty()) size = ParseSize(sizeText);

  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) throw Failure("cannot open " + scriptPath);
  PaintScriptReader reader(in);
  std::string problem;
  int32_t seed = 0;
  // The header has to be consumed before the first call to Next, and it supplies the seed set
  // below.
  if (!reader.ReadHeader(problem, seed)) throw Failure(scriptPath + ": " + problem);

  Session session;
  out.Stage("page");
  if (!background.empty()) {
    Image bg = session.Read(background);
    // An explicit --size wins over the background's dimensions; without either, the page is
    // 1024x768.
    if (sizeText.empty()) size = {bg.width, bg.height};
    session.SetPageSize(size.width, size.height);
    session.CreateLayer(1);
    session.PutImage(1, bg);
  } else {
    session.SetPageSize(size.width, size.height);
    session.CreateLayer(1);
  }
  session.CreateLayer(kPaintLayer);
  // Seeds the engine before the first dab; a RandomSeed command in the script replaces it from
  // that point on.
  CRV_SetRandomSeed(seed);
  CRV_SetLayer(kPaintLayer);
  out.Done();

  out.Stage("replay " + scriptPath);
  Replay replay;
  replay.painter.SetColor(0, 0, 0);
  std::ifstream::pos_type total = 0;
  {
    // A second stream finds the file size for the progress display, so the read position of the
    // one being replayed is not moved.
    std::ifstream sizeProbe(scriptPath, std::ios::binary | std::ios::ate);
    total = sizeProbe.tellg();
  }
  PaintCommand command;
  while (reader.Next(command)) {
    ++replay.commands;
    // An unknown keyword or a malformed command is reported with its line and passed over; the
    // replay goes on.
    if (!command.known) {
      std::fprintf(stderr, "%s:%lld: unknown command '%.40s', skipped\n", scriptPath.c_str(),
                   static_cast<long long>(command.line), command.keyword.c_str());
      ++replay.skipped;
      continue;
    }
    // The reader's own verdict is tested first, so a command it found malformed is never applied.
    if (!command.problem.empty() || !Apply(replay, command)) {
      std::fprintf(stderr, "%s:%lld: %s: %s, skipped\n", scriptPath.c_str(),
                   static_cast<long long>(command.line), command.keyword.c_str(),
                   command.problem.empty() ? "bad values" : command.problem.c_str());
      ++replay.malformed;
      continue;
    }
    // Reports progress at multiples of 1024 commands, unless that particular command was skipped
    // above.
    if ((replay.commands & 1023) == 0) out.Progress(in.tellg(), total);
  }
  // A script may stop in the middle of a stroke. Closing it merges its paint into the layer before
  // the page is saved; with no stroke open this does nothing.
  replay.painter.EndStroke();
  out.Done();
  // Reported once per keyword with a total, so a command repeated thousands of times does not
  // flood the output.
  for (const auto& [keyword, count] : replay.unsupported)
    std::fprintf(stderr, "%s: '%s' is not replayed by this program (%lld times), skipped\n",
                 scriptPath.c_str(), keyword.c_str(), static_cast<long long>(count));

  out.Stage("write " + outPath);
  session.Save(outPath);
  out.Done();
  int64_t unsupported = 0;
  for (const auto& [keyword, count] : replay.unsupported) unsupported += count;
  // The first number counts all commands read, including those that the later figures list as left
  // out.
  const std::string summary =
      "replayed " + std::to_string(replay.commands) + " commands (" +
      std::to_string(replay.painter.dabs()) + " dabs); " + std::to_string(replay.skipped) +
      " unknown, " + std::to_string(replay.malformed) + " malformed, " +
      std::to_string(unsupported) + " not replayed" +
      (reader.sawScriptEnd() ? "" : "; no ScriptEnd") + "; wrote " + outPath;
  // The summary is a warning when anything was left out, else a verbose line.
  if (replay.skipped + replay.malformed + unsupported > 0 || !reader.sawScriptEnd())
    out.Warn(summary);
  else
    out.Info(summary);
  // Skipped commands do not change the exit code; they show up only in the messages.
  return kOk;
}

}  // namespace cli
