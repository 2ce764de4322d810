// filter and filters: the engine's filter catalogue by name.
#include <cstdio>
#include <string>

#include "cli.h"
#include "commands.h"
#include "corvane.h"
#include "session.h"

namespace cli {
namespace {

// --NAME N within [lo, hi], or the default when absent.
int32_t IntOption(Args& args, const char* name, int32_t lo, int32_t hi, int32_t fallback) {
  // Empty can only mean absent here, since TakeOption throws when the option is given without a
  // value.
  const std::string text = args.TakeOption(name);
  return text.empty() ? fallback : ParseInt(text, lo, hi, name);
}

struct Colour {
  int32_t r = 0, g = 0, b = 0;
};

Colour ParseRGB(const std::string& text) {
  Colour c;
  char tail;
  if (text.empty()) return c;
  // The extra %c catches trailing text: "1,2,3" converts three items, "1,2,3x" four and "1,2" two,
  // so only exactly three pass. Absent text has already returned as black.
  if (std::sscanf(text.c_str(), "%d,%d,%d%c", &c.r, &c.g, &c.b, &tail) != 3 || c.r < 0 ||
      c.r > 255 || c.g < 0 || c.g > 255 || c.b < 0 || c.b > 255)
    throw UsageError("bad colour '" + text + "' (expected R,G,B with 0..255 each)");
  return c;
}

}  // namespace

int RunFilters(Args& args, Reporter&) {
  args.RejectUnknownOptions();
  if (!args.positional().empty()) throw UsageError("filters takes no arguments");
  // The catalogue has no count: the first null name ends the list.
  for (int32_t i = 0; const char* name = CRV_GetFilterName(i); ++i)
    std::printf("%s%s\n", name, CRV_IsFilterAvailable(name) ? "" : "\t(not available yet)");
  return kOk;
}

int RunFilter(Args& args, Reporter& out) {
  constexpr int32_t kBig = 1000000;
  int32_t s[6], f[6];
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i + 1);
    // The temporary name lives until the end of this statement, long enough for ParseInt to quote
    // it in an error.
    s[i] = IntOption(args, ("s" + n).c_str(), -kBig, kBig, 500);
    f[i] = IntOption(args, ("f" + n).c_str(), 0, 1, 0);
  }
  const int32_t option = IntOption(args, "option", -kBig, kBig, 0);
  const int32_t variant = IntOption(args, "variant", -kBig, kBig, 0);
  const int32_t seed = IntOption(args, "seed", INT32_MIN, INT32_MAX, 1);
  const Colour rgb = ParseRGB(args.TakeOption("rgb"));
  const std::string path = args.TakeOption("path");
  // Everything is taken and checked before the input is read, so a mistake in the arguments stops
  // the command before any image work.
  args.RejectUnknownOptions();
  const auto& p = args.positional();
  if (p.size() != 3) throw UsageError("expected IN OUT NAME");
  if (!IsWritableExtension(LowerExtension(p[1])))
    throw UsageError("cannot write '" + p[1] +
                     "': unknown output extension (known: " + WritableExtensions() + ")");
  const std::string& name = p[2];
  if (CRV_IsFilterAvailable(name.c_str()) == 0)
    throw UsageError("'" + name + "' is not an available filter (see 'corvane filters')");
  Session session;
  out.Stage("read " + p[0]);
  session.LoadAsPage(session.Read(p[0]));
  out.Done();
  out.Stage("filter " + name);
  // Cleared so that the text compared after the run belongs to this filter; a message left from
  // earlier would pass for a failure.
  CRV_SetLastError("");
  CRV_IPLAllocSrcBuffer32();
  CRV_IPLAllocDstBuffer32();
  // The filter reports trouble in two ways: a zero return, handled as missing buffers, and an
  // error text that may come with a nonzero return. An empty path is passed as null.
  const int32_t ran = CRV_IPLImageProcess(
      0, name.c_str(), seed, s[0], s[1], s[2], s[3], s[4], s[5], option, variant, f[0], f[1], f[2],
      f[3], f[4], f[5], rgb.r, rgb.g, rgb.b, path.empty() ? nullptr : path.c_str());
  // Freed before the checks below, because either of them may throw and skip the rest.
  CRV_IPLFreeSrcBuffer32();
  CRV_IPLFreeDstBuffer32();
  if (ran == 0) FailWithEngineError("the filter buffers could not be allocated");
  if (std::string(CRV_GetLastError()) == "IPLImageProc Excpt") FailWithEngineError("filter failed");
  out.Done();
  out.Stage("write " + p[1]);
  session.Save(p[1]);
  out.Done();
  out.Info("wrote " + p[1] + " (" + std::to_string(session.width()) + "x" +
           std::to_string(session.height()) + ")");
  return kOk;
}

}  // namespace cli
