// Every native filter by name on a small image with arbitrary sliders, flags
// and options: no out-of-bounds access, no endless loop.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "processing/native_filters/native_filters.h"
#include "support/native_filter_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 64) return 0;
  const int32_t w = 1 + data[0] % 24, h = 1 + data[1] % 24;
  const char* name =
      crv::test::kNativeFilterNames[data[2] % std::size(crv::test::kNativeFilterNames)];
  crv::processing::native::NativeArgs args;
  args.inPlace = data[3] & 1;
  int32_t v[16];
  std::memcpy(v, data + 4, sizeof(v) - 4);
  v[15] = 0;
  for (int i = 0; i < 6; ++i) args.s[i] = (v[i] % 3000000) - (data[5 + i] & 1 ? 0 : 1000);
  args.option = v[6] % 4;
  for (int i = 0; i < 6; ++i) args.f[i] = (data[40 + i] & 3);
  std::vector<uint8_t> src(size_t(w) * h * 4), dst(src.size());
  for (size_t i = 0; i < src.size(); ++i) src[i] = data[(i + 48) % size];
  crv::processing::native::SetNativeFilterParams(src.data(), dst.data(), w, h, name, args);
  return 0;
}
