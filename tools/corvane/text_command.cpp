// text: draws a string into an image with the engine's text tool.
#include <cstdlib>
#include <string>

#include "cli.h"
#include "commands.h"
#include "corvane.h"
#include "session.h"

namespace cli {
namespace {

struct Point {
  int32_t x = 0, y = 0;
};

// Splits at the first comma: "10,-20" gives x 10 and y -20. Negative values are allowed, so text
// can start left of or above the image.
Point ParsePoint(const std::string& text) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) throw UsageError("position '" + text + "' is not X,Y");
  return {ParseInt(text.substr(0, comma), -100000, 100000, "x"),
          ParseInt(text.substr(comma + 1), -100000, 100000, "y")};
}

// RRGGBB in hexadecimal.
void ParseColour(const std::string& text, int32_t rgb[3]) {
  // Checked up front because strtol would quietly stop at a bad digit. "ff8000" then gives 255,
  // 128, 0.
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw UsageError("colour '" + text + "' is not RRGGBB");
  for (int k = 0; k < 3; ++k)
    rgb[k] = int32_t(std::strtol(text.substr(2 * k, 2).c_str(), nullptr, 16));
}

}  // namespace

int RunText(Args& args, Reporter& out) {
  std::string font = args.TakeOption("font");
  const std::string size = args.TakeOption("size");
  std::string colour = args.TakeOption("color");
  const bool plain = args.TakeFlag("plain");
  // Must follow the takes above, since any option not taken by now counts as unknown.
  args.RejectUnknownOptions();
  const auto& p = args.positional();
  if (p.size() != 4) throw UsageError("expected IN OUT X,Y TEXT");
  // Tested before the input is read, so a bad output name costs no work.
  if (!IsWritableExtension(LowerExtension(p[1])))
    throw UsageError("cannot write '" + p[1] +
                     "': unknown output extension (known: " + WritableExtensions() + ")");
  const Point at = ParsePoint(p[2]);
  int32_t rgb[3] = {0, 0, 0};
  if (!colour.empty()) ParseColour(colour, rgb);
  if (font.empty()) font = "DejaVu Sans";
  // A size of 48 makes "DejaVu Sans:pixelsize=48"; without one the pattern is passed as it stands.
  if (!size.empty()) font += ":pixelsize=" + std::to_string(ParseInt(size, 1, 2000, "size"));

  Session session;
  out.Stage("read " + p[0]);
  session.LoadAsPage(session.Read(p[0]));
  out.Done();
  if (CRV_SetTextFontPattern(font.c_str()) != 1) FailWithEngineError("font '" + font + "' refused");
  out.Stage("draw text");
  // Clears any earlier message, because the test after drawing takes a non-empty one as failure.
  CRV_SetLastError("");
  CRV_IPLAllocSrcBuffer32();
  CRV_IPLText(rgb[0], rgb[1], rgb[2], at.x, at.y, 0, 0, 0, 0, p[3].c_str(), plain ? 0 : 1);
  // Freed before the error test, so a failed draw releases the buffer too.
  CRV_IPLFreeSrcBuffer32();
  if (*CRV_GetLastError() != '\0') FailWithEngineError("text not drawn");
  out.Done();
  out.Stage("write " + p[1]);
  session.Save(p[1]);
  out.Done();
  out.Info("wrote " + p[1]);
  return kOk;
}

}  // namespace cli
