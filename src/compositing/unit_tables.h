// Exact lookups for the two divisions every blend starts with: an alpha as a
// fraction, a / 65535, and an opaque colour on the 65280 scale, c / 65280
// (which is c * 1 / 65280 bit for bit). Built once at load.
#pragma once

#include <cstdint>

namespace crv::compositing {

struct UnitTables {
  double alpha[65536];   // a / 65535
  double colour[65536];  // c / 65280
};

extern const UnitTables& kUnits;

}  // namespace crv::compositing
