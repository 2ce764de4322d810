// Effect-script parsing and rendering on arbitrary text. Rendering is capped
// to small images so the fuzzer spends its time in the parser.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/effects/effects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fx = crv::platform::effects;
  fx::EffectScript script;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!fx::ParseEffectScript(text, script)) return 0;
  if (int64_t(script.width) * script.height > 256 * 256) return 0;
  std::vector<uint8_t> pixels(size_t(script.width) * script.height * 4);
  fx::RenderEffectScript(script, pixels.data());
  return 0;
}
