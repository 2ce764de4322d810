// Modes 22..30: the HSL and texture modes.
#include "compositing/merge_rows.h"

namespace crv::compositing {

void FillHslRows(RowTable& t) { FillRows<22, 30>(t); }

}  // namespace crv::compositing
