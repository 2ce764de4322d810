// Modes 0..12 and the unused 31 (Normal without its shortcut).
#include "compositing/merge_rows.h"

namespace crv::compositing {

void FillSeparableRows(RowTable& t) {
  FillRows<0, 12>(t);
  t[31] = RowsOf<31>();
}

}  // namespace crv::compositing
