/*
 * Fills both tables once, with the same AlphaUnit and Premultiply helpers, during static
 * initialisation; an initialiser that runs earlier must not read kUnits.
 */
#include "compositing/unit_tables.h"

#include <memory>

#include "compositing/fixed_point.h"

namespace crv::compositing {
namespace {

const UnitTables* Build() {
  static const std::unique_ptr<UnitTables> t = [] {
    auto u = std::make_unique<UnitTables>();
    for (uint32_t v = 0; v < 65536; ++v) {
      u->alpha[v] = AlphaUnit(v);
      u->colour[v] = Premultiply(v, 1.0);
    }
    return u;
  }();
  return t.get();
}

}  // namespace

const UnitTables& kUnits = *Build();

}  // namespace crv::compositing
