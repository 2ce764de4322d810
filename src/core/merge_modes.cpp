/*
 * Translates between blend mode names and numbers by searching a table generated from
 * CRV_MERGE_MODES, so both directions use the same rows.
 */
#include "core/merge_modes.h"

#include <cstring>

namespace crv::core {
namespace {

struct ModeName {
  int32_t number;
  const char* name;
};

constexpr ModeName kModeNames[] = {
#define CRV_MERGE_ROW(n, name, constant, tag) {n, name},
    CRV_MERGE_MODES(CRV_MERGE_ROW)
#undef CRV_MERGE_ROW
};
// Stops the build when the list gains or loses a row without kMergeModeCount following.
static_assert(sizeof(kModeNames) / sizeof(kModeNames[0]) == kMergeModeCount);

}  // namespace

int32_t MergeModeFromName(const char* name) {
  if (name == nullptr) return MERGE_NORMAL;
  for (const ModeName& row : kModeNames)
    if (std::strcmp(row.name, name) == 0) return row.number;
  return MERGE_NORMAL;
}

const char* MergeModeName(int32_t mode) {
  for (const ModeName& row : kModeNames)
    if (row.number == mode) return row.name;
  return nullptr;
}

}  // namespace crv::core
