// The grid exports: one blurs the current layer, the other keeps no setting.
#pragma once

#include <cstdint>

namespace crv::display {

// Gaussian blur of the current layer in place (radius 5, sigma 5, 16-bit),
// without an undo record. False when the wand failed; the layer is then left
// as it was unless the failure came while writing the result back.
bool SetGrid();

}  // namespace crv::display
