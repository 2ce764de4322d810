// The filter catalogue: every filter name in the order the call compares
// them, each row pointing at its recipe, and the call that runs one by name.
#pragma once

#include <cstdint>
#include <span>

#include "processing/catalogue/filter_call.h"

namespace crv::processing::catalogue {

using Recipe = void (*)(const FilterCall& call);

struct CatalogueEntry {
  const char* name;
  Recipe recipe;  // null: not wired yet, the name runs nothing (like an unknown name)
};

// All rows, in the catalogue's order.
std::span<const CatalogueEntry> Catalogue();
// The row with exactly this name (case-sensitive, whole string), or null.
const CatalogueEntry* FindEntry(const char* name);

// CRV_IPLImageProcess: 0 when either 32-bit IPL buffer is missing (nothing
// happens); otherwise runs the name's recipe, then always frees the 24-bit
// buffers and invalidates the dirty undo canvas, and returns 1. An exception
// in the recipe or the clean-up is recorded as "IPLImageProc Excpt".
int32_t ImageProcess(const FilterArgs& args);
// The same call with the given recipe in place of the name's (null: none).
int32_t RunRecipe(const FilterArgs& args, Recipe recipe);

}  // namespace crv::processing::catalogue
