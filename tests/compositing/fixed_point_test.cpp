// The division-free colour fraction of opaque pixels must be the quotient
// c / 65280 bit for bit, for every 16-bit c, in scalar code and in SSE2 lanes.
#include "compositing/fixed_point.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "compositing/blend_kernels.h"

namespace {

using crv::compositing::OpaqueColourUnit;

uint64_t Bits(double v) {
  uint64_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

TEST(OpaqueColourUnit, IsTheQuotientForEveryChannelValue) {
  int failures = 0;
  for (uint32_t c = 0; c < 65536; ++c) {
    const double want = double(c) / 65280.0;
    if (Bits(OpaqueColourUnit(double(c))) != Bits(want) && ++failures <= 5)
      ADD_FAILURE() << "scalar c = " << c;
#if defined(__SSE2__)
    using crv::compositing::kernels::V2;
    const V2 lanes = OpaqueColourUnit(V2(_mm_set_pd(double(65535 - c), double(c))));
    double got[2];
    _mm_storeu_pd(got, lanes.v);
    if ((Bits(got[0]) != Bits(want) || Bits(got[1]) != Bits(double(65535 - c) / 65280.0)) &&
        ++failures <= 5)
      ADD_FAILURE() << "lanes c = " << c;
#endif
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
