// Modes 13..21: the quotient and colour-shift modes.
#include "compositing/merge_rows.h"

namespace crv::compositing {

void FillLightRows(RowTable& t) { FillRows<13, 21>(t); }

}  // namespace crv::compositing
