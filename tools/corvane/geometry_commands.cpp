// convert, resize, rotate, flip, crop and info: one image in, one image out.
#include <cstdio>
#include <string>

#include "cli.h"
#include "commands.h"
#include "corvane.h"
#include "geometry.h"
#include "session.h"

namespace cli {
namespace {

// The null entry ends the list for the loops that walk it, so it must stay last. Names are matched
// exactly, case and spaces included, and the chosen one goes to the engine as typed.
constexpr const char* kFilters[] = {
    "Adaptive", "Mitchell",     "Box",     "Triangle",         "Hamming",  "Gaussian", "Bell",
    "B-Spline", "Cubic 1",      "Cubic 2", "Lanczos3",         "Sinc",     "Hermite",  "Hanning",
    "Catrom",   "Area Average", "Bicubic", "Nearest Neighbor", "Bilinear", nullptr};

struct InOut {
  std::string in, out;
};

// IN OUT plus the given number of further positionals; the output's format
// is checked before any work is done.
InOut TakeInOut(Args& args, size_t extra, const char* what) {
  // A command has to take its own options before it calls this, as RunResize does with "filter";
  // whatever is left by now counts as unknown.
  args.RejectUnknownOptions();
  const auto& p = args.positional();
  if (p.size() != 2 + extra) throw UsageError(std::string("expected ") + what);
  if (!IsWritableExtension(LowerExtension(p[1])))
    throw UsageError("cannot write '" + p[1] +
                     "': unknown output extension (known: " + WritableExtensions() + ")");
  return {p[0], p[1]};
}

// The session passed in must stay alive until SaveOutput, because the loaded page is what the
// engine calls in between work on.
void LoadInput(Session& session, const std::string& path, Reporter& out) {
  out.Stage("read " + path);
  session.LoadAsPage(session.Read(path));
  out.Done();
}

// The size reported comes from the session, so a command that changes the dimensions must call
// AdoptLayerSize first.
void SaveOutput(Session& session, const std::string& path, Reporter& out) {
  out.Stage("write " + path);
  session.Save(path);
  out.Done();
  out.Info("wrote " + path + " (" + std::to_string(session.width()) + "x" +
           std::to_string(session.height()) + ")");
}

}  // namespace

// Hands out the static list without a count; callers stop at the null entry.
const char* const* ResizeFilterNames() { return kFilters; }

bool IsResizeFilter(const std::string& name) {
  for (const char* const* f = kFilters; *f != nullptr; ++f)
    if (name == *f) return true;
  return false;
}

int RunConvert(Args& args, Reporter& out) {
  InOut io = TakeInOut(args, 0, "IN OUT");
  Session session;
  LoadInput(session, io.in, out);
  SaveOutput(session, io.out, out);
  return kOk;
}

int RunResize(Args& args, Reporter& out) {
  std::string filter = args.TakeOption("filter");
  // The default goes through the same check as a typed name, so it has to remain in kFilters.
  if (filter.empty()) filter = "Lanczos3";
  if (!IsResizeFilter(filter)) {
    std::string known;
    for (const char* const* f = kFilters; *f != nullptr; ++f) known += std::string(" '") + *f + "'";
    throw UsageError("unknown filter '" + filter + "' (known:" + known + ")");
  }
  InOut io = TakeInOut(args, 1, "IN OUT GEOMETRY");
  // Parsed before the image is loaded, so a malformed geometry fails without reading the input.
  const Geometry geometry = ParseGeometry(args.positional()[2]);
  Session session;
  LoadInput(session, io.in, out);
  const Size size = ApplyGeometry(geometry, session.width(), session.height());
  // This test has to wait for the image, because the "W", "xH" and "N%" forms depend on its size:
  // 200% of 6000x4000 asks for 12000x8000 and is refused. The parser's own limit of 32768 is wider
  // than the page bound.
  if (size.width > kMaxPageSide || size.height > kMaxPageSide)
    throw UsageError("size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                     " above the 10000x10000 page bound");
  out.Stage("resize to " + std::to_string(size.width) + "x" + std::to_string(size.height) + " (" +
            filter + ")");
  CRV_IPLResize(size.width, size.height, filter.c_str());
  // The engine call does not go through the session, so the session is told the new size here;
  // SaveOutput reads it back.
  session.AdoptLayerSize(size.width, size.height);
  out.Done();
  SaveOutput(session, io.out, out);
  return kOk;
}

int RunRotate(Args& args, Reporter& out) {
  InOut io = TakeInOut(args, 1, "IN OUT left|right");
  const std::string& dir = args.positional()[2];
  if (dir != "left" && dir != "right") throw UsageError("direction must be left or right");
  Session session;
  LoadInput(session, io.in, out);
  out.Stage("rotate " + dir);
  if (dir == "left")
    CRV_IPLRotateLeft();
  else
    CRV_IPLRotateRight();
  // A quarter turn swaps the sides, so 640x480 becomes 480x640. Both arguments are evaluated
  // before the call can change either.
  session.AdoptLayerSize(session.height(), session.width());
  out.Done();
  SaveOutput(session, io.out, out);
  return kOk;
}

int RunFlip(Args& args, Reporter& out) {
  InOut io = TakeInOut(args, 1, "IN OUT h|v");
  const std::string& axis = args.positional()[2];
  if (axis != "h" && axis != "v") throw UsageError("axis must be h or v");
  Session session;
  LoadInput(session, io.in, out);
  out.Stage(axis == "h" ? "flip left to right" : "flip top to bottom");
  if (axis == "h")
    CRV_IPLFlipHorizontal();
  else
    CRV_IPLFlipVertical();
  // Mirroring keeps width and height, so there is no new size to adopt.
  out.Done();
  SaveOutput(session, io.out, out);
  return kOk;
}

int RunCrop(Args& args, Reporter& out) {
  InOut io = TakeInOut(args, 1, "IN OUT x,y,w,h");
  int32_t x, y, w, h;
  char tail;
  // The extra %c detects trailing text: "1,2,3,4" converts four items, "1,2,3,4x" five and "1,2,3"
  // three, so a result of exactly four means a complete rectangle and nothing after it.
  if (std::sscanf(args.positional()[2].c_str(), "%d,%d,%d,%d%c", &x, &y, &w, &h, &tail) != 4)
    throw UsageError("bad rectangle '" + args.positional()[2] + "' (expected x,y,w,h)");
  Session session;
  LoadInput(session, io.in, out);
  // The sums are made in 64 bits because x + w may not fit in int32_t, for example with x =
  // 2147483647 and w = 1.
  if (x < 0 || y < 0 || w < 1 || h < 1 || int64_t(x) + w > session.width() ||
      int64_t(y) + h > session.height())
    throw UsageError("rectangle " + args.positional()[2] + " is not inside the " +
                     std::to_string(session.width()) + "x" + std::to_string(session.height()) +
                     " image");
  out.Stage("crop");
  // The engine takes two corners rather than a size: "10,20,100,50" passes 10, 20, 110, 70. The
  // check above has already bounded both sums by the image size.
  CRV_IPLCrop(x, y, x + w, y + h);
  session.AdoptLayerSize(w, h);
  out.Done();
  SaveOutput(session, io.out, out);
  return kOk;
}

int RunInfo(Args& args, Reporter&) {
  args.RejectUnknownOptions();
  if (args.positional().size() != 1) throw UsageError("expected FILE");
  const std::string& path = args.positional()[0];
  Session session;
  // The image is read but not loaded as a page, since nothing is edited or saved.
  Image image = session.Read(path);
  bool transparent = false;
  // Alpha is the fourth byte of an RGBA pixel, hence the start at 3 and the step of 4. One value
  // below 255 settles the answer, so the scan stops there.
  for (size_t i = 3; i < image.rgba.size(); i += 4)
    if (image.rgba[i] != 255) {
      transparent = true;
      break;
    }
  std::printf("%s: %dx%d, %d dpi, %s\n", path.c_str(), image.width, image.height,
              CRV_GetDPIFromFile(path.c_str()), transparent ? "transparent" : "opaque");
  return kOk;
}

}  // namespace cli
