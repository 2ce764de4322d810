// render: several files composited as layers with blend modes and opacities.
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "corvane.h"
#include "session.h"

namespace cli {
namespace {

// One layer argument after parsing; the defaults apply when only a file name is given.
struct LayerSpec {
  std::string file;
  std::string mode = "Normal";
  int32_t opacity = 100;
};

// FILE[:MODE[:OPACITY]], split from the right so file names may hold colons.
LayerSpec ParseLayer(const std::string& text) {
  LayerSpec layer;
  layer.file = text;
  size_t last = text.rfind(':');
  if (last == std::string::npos) return layer;
  std::string tail = text.substr(last + 1);
  std::string head = text.substr(0, last);
  // Digits alone mean an opacity, which decides whether a mode must still be split off the head.
  bool numeric = !tail.empty() && tail.find_first_not_of("0123456789") == std::string::npos;
  if (numeric) {
    layer.opacity = ParseInt(tail, 0, 100, "opacity");
    size_t mode = head.rfind(':');
    if (mode == std::string::npos) throw UsageError("'" + text + "': expected FILE:MODE:OPACITY");
    layer.mode = head.substr(mode + 1);
    layer.file = head.substr(0, mode);
  } else {
    layer.mode = tail;
    layer.file = head;
  }
  // The engine quietly takes unknown names as Normal; a typo deserves a message.
  bool known = false;
  for (int32_t m = 0; m <= 54 && !known; ++m) {
    // The comparison is exact, so case matters, and the null test skips numbers that have no name.
    const char* name = CRV_GetMergeModeName(m);
    known = name != nullptr && layer.mode == name;
  }
  if (!known) throw UsageError("unknown blend mode '" + layer.mode + "'");
  return layer;
}

}  // namespace

int RunRender(Args& args, Reporter& out) {
  std::string sizeText = args.TakeOption("size");
  std::string background = args.TakeOption("background");
  if (background.empty()) background = "white";
  if (background != "white" && background != "transparent")
    throw UsageError("--background must be white or transparent");
  args.RejectUnknownOptions();
  const auto& p = args.positional();
  if (p.size() < 2) throw UsageError("expected OUT LAYER [LAYER ...]");
  // Slots start at 2, so 269 layers reach slot 270. The subtraction cannot wrap because the size
  // is known to be at least 2 here.
  if (p.size() - 1 > 269) throw UsageError("at most 269 layers");
  const std::string& outPath = p[0];
  if (!IsWritableExtension(LowerExtension(outPath)))
    throw UsageError("cannot write '" + outPath + "': unknown output extension");
  std::vector<LayerSpec> layers;
  // Every layer argument is parsed before the engine session starts, so a typo in the last one
  // fails before any file is read.
  for (size_t i = 1; i < p.size(); ++i) layers.push_back(ParseLayer(p[i]));

  Session session;
  std::vector<Image> images;
  out.Stage("read " + std::to_string(layers.size()) + " layers");
  // All files are read before the page is set up, because the first image gives the default page
  // size.
  for (const LayerSpec& l : layers) images.push_back(session.Read(l.file));
  out.Done();
  Size size{images[0].width, images[0].height};
  if (!sizeText.empty()) size = ParseSize(sizeText);
  session.SetPageSize(size.width, size.height);
  session.CreateLayer(1);
  // Slot 1 is white when created, so a transparent result needs it switched off.
  if (background == "transparent") CRV_SetLayerOptions(1, 0, 0, 100, "Normal");
  out.Stage("composite");
  for (size_t i = 0; i < layers.size(); ++i) {
    // Slot 1 is the background, so the first layer argument lands in slot 2 and later ones go
    // above it.
    int32_t slot = static_cast<int32_t>(i) + 2;
    session.CreateLayer(slot, layers[i].mode.c_str(), layers[i].opacity);
    session.PutImage(slot, images[i]);
  }
  CRV_SetLayer(1);
  out.Done();
  out.Stage("write " + outPath);
  session.Save(outPath);
  out.Done();
  out.Info("wrote " + outPath);
  return kOk;
}

}  // namespace cli
