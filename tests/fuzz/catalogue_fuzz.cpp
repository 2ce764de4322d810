// CRV_IPLImageProcess by name on a 64 x 64 page with arbitrary sliders, seeds,
// options, flags, colours and paths: no out-of-bounds access, no crash, no
// endless loop. Names slower than 50 ms a call on this page (the wand's
// adaptive filters at large radii) are skipped.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "processing/catalogue/catalogue.h"

namespace {

constexpr int32_t kSide = 64;
constexpr const char* kSlow[] = {"Haze Blur", "Adaptive Sharpen"};

std::vector<const char*> RunnableNames() {
  std::vector<const char*> names;
  for (const auto& e : crv::processing::catalogue::Catalogue()) {
    bool slow = false;
    for (const char* s : kSlow) slow = slow || std::strcmp(s, e.name) == 0;
    if (!slow) names.push_back(e.name);  // unwired names too: they must do nothing
  }
  return names;
}

int32_t Int(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<const char*> names = [] {
    CRV_SetThreadCount(1);
    CRV_CreateImage(nullptr, kSide, kSide, 8, 0);
    CRV_CreateLayer(2, kSide, kSide);
    CRV_SetLayer(2);
    return RunnableNames();
  }();
  if (size < 80) return 0;
  std::vector<uint8_t> page(size_t(kSide) * kSide * 4);
  for (size_t i = 0; i < page.size(); ++i) page[i] = data[(i * 7 + 80) % size];
  CRV_LoadRGBA32Layer(page.data(), kSide * 4, 2, 0, 0, kSide, kSide, 0);
  crv::Engine().mask.maskEnabled = data[1] & 1;
  CRV_IPLAllocSrcBuffer32();
  CRV_IPLAllocDstBuffer32();
  const char* name = names[data[0] % names.size()];
  int32_t v[19];
  for (int i = 0; i < 19; ++i) v[i] = Int(data + 2 + i * 4);
  // Half the runs keep the sliders near the dialog's range, half take anything.
  for (int i = 1; i <= 6; ++i)
    if (data[78] & 1) v[i] %= 2000;
  if (data[78] & 2) v[1] = INT32_MIN, v[2] = INT32_MAX, v[3] = INT32_MIN;
  const bool withPath = data[79] & 1;
  const std::string path(reinterpret_cast<const char*>(data + 40), 24);
  CRV_IPLImageProcess(0, name, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                      v[11], v[12], v[13], v[14], v[15] & 0xFF, v[16] & 0xFF, v[17] & 0xFF,
                      withPath ? path.c_str() : nullptr);
  CRV_IPLFreeAllWrkBuffer32();
  return 0;
}
