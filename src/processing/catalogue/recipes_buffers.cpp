// The work-buffer filters: option picks buffer 0..3 (any other value does
// nothing), which is allocated first; nothing more happens without it.
#include <cstring>

#include "compositing/merge.h"
#include "core/engine_state.h"
#include "core/transfer.h"
#include "processing/buffers.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {
namespace {

uint8_t* WorkBuffer(int32_t index) {
  if (index < 0 || index >= kWorkBuffers) return nullptr;
  AllocWrkBuffer(index);
  return PageBuffer(Engine().processing.work[index], 4);
}

}  // namespace

void CopyToBuffer(const FilterCall& call) {
  if (uint8_t* w = WorkBuffer(call.option)) core::GetRGBA32(w, PageW() * 4);
}

void SwapWithBuffer(const FilterCall& call) {
  uint8_t* w = WorkBuffer(call.option);
  uint8_t* d = Dst32();
  if (w == nullptr || d == nullptr) return;
  std::memcpy(d, w, size_t(PagePixels()) * 4);
  core::GetRGBA32(w, PageW() * 4);
  WriteThroughSelection(d);
}

void LoadFromBuffer(const FilterCall& call) {
  if (uint8_t* w = WorkBuffer(call.option)) WriteThroughSelection(w);
}

// The selection weight lands on the stored buffer itself, so merging it again
// merges the already reduced alpha.
void MergeFromBuffer(const FilterCall& call) {
  if (uint8_t* w = WorkBuffer(call.option)) Merge(w, call.variant, Trunc(call.p1() * 2.559));
}

}  // namespace crv::processing::catalogue
