// Modes 32..54: the alpha modes.
#include "compositing/merge_rows.h"

namespace crv::compositing {

void FillAlphaModeRows(RowTable& t) { FillRows<32, 54>(t); }

}  // namespace crv::compositing
