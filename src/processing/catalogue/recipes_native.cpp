// Names whose recipe is the native filter of the same name.
#include "mask/mask.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {

void NativeByName(const FilterCall& call) { Native(call.name, AllArgs(call)); }

// Filters that move colour between neighbours run on premultiplied pixels.
void NativePremultipliedByName(const FilterCall& call) { Native(call.name, AllArgs(call), true); }

void SmartBlur(const FilterCall& call) { Native("Noise Reduction", AllArgs(call), true); }

// These write the selection mask; the image written back is the unchanged copy.
void MaskNativeByName(const FilterCall& call) {
  if (call.f[0] == 1) mask::ClearMask(0, 0, 0);
  Native(call.name, AllArgs(call));
}

}  // namespace crv::processing::catalogue
