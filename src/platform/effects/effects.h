// The effect library: numbered effects with integer value slots, run as a
// chain over a 4-byte-per-pixel image in B, G, R, A order, and effect scripts
// (a small text format, docs/effect-scripts.md) that render an image with the
// same effects. Everything here is deterministic: randomness comes from the
// seed slot of each effect, never from a global generator.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace crv::platform::effects {

constexpr int32_t kValueSlots = 32;
constexpr int32_t kMaxSide = 16384;
constexpr int64_t kMaxImageBytes = int64_t(256) << 20;  // 256 MiB
constexpr int32_t kMaxScriptEffects = 256;
constexpr int64_t kMaxScriptFileBytes = int64_t(1) << 20;

struct ValueSlot {
  int32_t index;
  int32_t defaultValue;
  int32_t min, max;  // values are clamped into this range
};

struct EffectValues {
  int32_t v[kValueSlots] = {};
  int32_t operator[](int32_t slot) const { return v[slot]; }
};

using EffectFn = void (*)(const EffectValues& values, uint8_t* bgra, int32_t width, int32_t height);

struct EffectSpec {
  int32_t id;
  const char* name;
  const ValueSlot* slots;
  int32_t slotCount;
  EffectFn run;
  // Byte k of every result pixel depends on byte k of the source alone, and
  // every byte moves the same way (no weighting by another byte): the effect
  // commutes with any exchange of bytes, so a plane carried in one byte moves
  // exactly as the bytes beside it.
  bool bytesAlike = false;
};

// The registered effect with this id, or null.
const EffectSpec* FindEffect(int32_t id);
// The slot of an effect, or null when the effect has no such slot.
const ValueSlot* FindSlot(const EffectSpec& effect, int32_t slot);
// True for sizes an image of the library may have (1..16384 a side, at most 256 MiB).
bool IsImageSizeAllowed(int32_t width, int32_t height);

// One effect of a chain with its values (defaults until set).
struct EffectStep {
  const EffectSpec* effect = nullptr;
  EffectValues values;
};

// A chain of effects run in order over one image.
class EffectChain {
 public:
  // Appends effect id with its default values; false for an unknown id.
  bool AddEffect(int32_t id);
  // Sets a value of effect `effect` of the chain, clamped to the slot's range;
  // false when there is no such effect or slot.
  bool SetEffectValue(int32_t effect, int32_t slot, int32_t value);
  // Runs the chain in place; false for an empty chain, a null image, a size
  // outside the library's limits, or an effect whose working copy cannot be
  // had (the image then holds the effects before it).
  bool ExecuteOnImage(uint8_t* bgra, int32_t width, int32_t height) const;
  const std::vector<EffectStep>& Steps() const { return steps_; }
  void Clear() { steps_.clear(); }

 private:
  std::vector<EffectStep> steps_;
};

// A parsed effect script: the image size, its starting colour and the chain.
struct EffectScript {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t background[4] = {0, 0, 0, 255};  // R, G, B, A
  EffectChain chain;
};

// The script's header record as callers read it: 100 bytes, the width as a
// 32-bit integer at byte offset 16 and the height at offset 20.
constexpr int32_t kHeaderBytes = 100;
constexpr int32_t kHeaderWidthOffset = 16;
constexpr int32_t kHeaderHeightOffset = 20;
void WriteScriptHeader(const EffectScript& script, uint8_t header[kHeaderBytes]);

// Parses script text; false (and `out` unspecified) for anything malformed.
bool ParseEffectScript(std::string_view text, EffectScript& out);
// Reads and parses a script file; false when unreadable, too large or malformed.
bool LoadEffectScript(const char* path, EffectScript& out);
// Renders into width * height * 4 bytes of B, G, R, A.
bool RenderEffectScript(const EffectScript& script, uint8_t* bgra);

}  // namespace crv::platform::effects
