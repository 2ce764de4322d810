#include "processing/catalogue/catalogue.h"

#include <cstring>

#include "core/engine_state.h"
#include "core/errors.h"
#include "history/undo.h"
#include "processing/buffers.h"
#include "processing/catalogue/pipelines.h"

namespace crv::processing::catalogue {
namespace {

constexpr const char* kExceptionText = "IPLImageProc Excpt";

// Step 4: every temporary of a recipe is freed by its owner on the way out;
// what is left are the 24-bit buffers and the undo canvas.
void CleanUp() {
  FreeBuffer(Engine().processing.source24);
  FreeBuffer(Engine().processing.destination24);
  history::InvalidateDirtyUndoCanvas();
}

}  // namespace

const CatalogueEntry* FindEntry(const char* name) {
  if (name == nullptr) return nullptr;
  for (const CatalogueEntry& e : Catalogue())
    if (std::strcmp(e.name, name) == 0) return &e;
  return nullptr;
}

int32_t ImageProcess(const FilterArgs& args) {
  const CatalogueEntry* entry = FindEntry(args.name);
  return RunRecipe(args, entry != nullptr ? entry->recipe : nullptr);
}

int32_t RunRecipe(const FilterArgs& args, Recipe recipe) {
  const FilterCall call = MakeFilterCall(args);
  if (Src32() == nullptr || Dst32() == nullptr) return 0;
  try {
    if (recipe != nullptr) recipe(call);
  } catch (...) {
    core::SetLastError(kExceptionText);
  }
  try {
    CleanUp();
  } catch (...) {
    core::SetLastError(kExceptionText);
  }
  return 1;
}

}  // namespace crv::processing::catalogue
