#include "core/engine_state.h"

namespace crv {

EngineState& Engine() {
  // Built on first use and never destroyed before the workers are joined.
  static EngineState state;
  return state;
}

}  // namespace crv
