// The filter catalogue and the exported steps around it.
#include "processing/catalogue/catalogue.h"

#include "core/engine_state.h"
#include "corvane.h"
#include "exports/guard.h"
#include "processing/catalogue/displacement.h"
#include "processing/catalogue/hsl_adjust.h"
#include "processing/catalogue/photo_pop.h"
#include "processing/catalogue/plugins.h"
#include "processing/catalogue/recipes.h"

using namespace crv;
using crv::exports::Guard;
namespace cat = crv::processing::catalogue;

extern "C" {

// The leading int32_t has no name because its value is never used; it only holds its place in the
// exported signature, so dropping it would shift every later argument for existing callers.
int32_t CRV_IPLImageProcess(int32_t, const char* filterName, int32_t seed, int32_t s1, int32_t s2,
                            int32_t s3, int32_t s4, int32_t s5, int32_t s6, int32_t option,
                            int32_t variant, int32_t f1, int32_t f2, int32_t f3, int32_t f4,
                            int32_t f5, int32_t f6, int32_t r, int32_t g, int32_t b,
                            const char* path) {
  // The second argument fixes the result type as int32_t and is 1 here, while the other int32_t
  // exports in this block pass 0.
  return Guard("IPLImageProc Excpt", int32_t(1), [&] {
    // Filled by position: s1..s6 and f1..f6 become two arrays with option and variant between
    // them. Nearly all values are int32_t, so two swapped ones would still compile.
    const cat::FilterArgs args{
        filterName, seed, {s1, s2, s3, s4, s5, s6}, option, variant, {f1, f2, f3, f4, f5, f6}, r, g,
        b,          path};
    return cat::ImageProcess(args);
  });
}

void CRV_ProcessBuffer_HSLAdjust(uint8_t* buffer, int32_t width, int32_t height, int32_t hueShift,
                                 int32_t satShift, int32_t lightShift) {
  Guard("CRV_ProcessBuffer_HSLAdjust Excpt", [&] {
    // Both hue exports share this routine and differ only in the final enum value; the HSV one
    // also passes its third shift as lightShift.
    cat::AdjustHueModel(buffer, width, height, hueShift, satShift, lightShift, cat::HueModel::kHSL);
  });
}

void CRV_ProcessBuffer_HSVAdjust(uint8_t* buffer, int32_t width, int32_t height, int32_t hueShift,
                                 int32_t satShift, int32_t lightShift) {
  Guard("CRV_ProcessBuffer_HSVAdjust Excpt", [&] {
    cat::AdjustHueModel(buffer, width, height, hueShift, satShift, lightShift, cat::HueModel::kHSV);
  });
}

int32_t CRV_IPLPhotoPop(int32_t amount, double saturation, int32_t flag) {
  return Guard("IPLPhotoPop Excpt", int32_t(0),
               [&] { return cat::RunPhotoPop(amount, saturation, flag); });
}

// bump arrives without a width, height or length, so a wrongly sized buffer cannot be detected at
// this boundary.
void CRV_IPLDisplacementBumpRGBA(const uint8_t* bump, double strength, int32_t rgb) {
  Guard("IPLDisplacementBumpRGBA Excpt", [&] { cat::DisplacementBumpRGBA(bump, strength, rgb); });
}

void CRV_IPLDisplacementBumpISLFile(const char* path, double strength, int32_t tileRandom,
                                    int32_t rgb) {
  Guard("IPLDisplacementBumpISLFile Excpt",
        [&] { cat::DisplacementBumpISLFile(path, strength, tileRandom, rgb); });
}

void CRV_PhotoshopPluginScan(int32_t folder) {
  Guard("PhotoshopPluginScan Excpt", [&] { cat::PhotoshopPluginScan(folder); });
}

const char* CRV_PhotoshopPluginNextName(void) {
  // Static storage keeps the pointer valid after the function returns, which a local array would
  // not.
  static const char kEmpty[] = "";
  return Guard("CRV_PhotoshopPluginNextName Excpt", kEmpty,
               [] { return cat::PhotoshopPluginNextName(); });
}

void CRV_BlurMoreBufferRGB24(uint8_t* buffer, int32_t width, int32_t height, int32_t size,
                             int32_t amount) {
  Guard("BlurMoreBuffer Excpt",
        [&] { cat::BlurMoreBufferRGB24(buffer, width, height, size, amount); });
}

const char* CRV_GetFilterName(int32_t index) {
  // The cast gives Guard a const char* to work with; a bare nullptr would have type nullptr_t.
  return Guard("GetFilterName Excpt", static_cast<const char*>(nullptr), [&]() -> const char* {
    const auto table = cat::Catalogue();
    // The sign is tested before the cast, since size_t(-1) is a huge value. With a table of 3
    // entries, 0 to 2 give names, while -1 and 3 give null.
    return index >= 0 && size_t(index) < table.size() ? table[size_t(index)].name : nullptr;
  });
}

int32_t CRV_IsFilterAvailable(const char* filterName) {
  return Guard("IsFilterAvailable Excpt", int32_t(0), [&] {
    const cat::CatalogueEntry* e = cat::FindEntry(filterName);
    // An entry without a recipe counts as unavailable, so 0 covers both an unknown name and a
    // listed filter that has none. The null test must come first because e is dereferenced next.
    return int32_t(e != nullptr && e->recipe != nullptr);
  });
}

}  // extern "C"
