// The effect library as the filter recipes call it: one session that either
// renders an effect script file or runs a chain of effects over an image in
// B, G, R, A order. Every successful Initialize is paired with Finish (the
// destructor finishes a session left open).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/effects/effects.h"

namespace crv::platform::effects {

class IslSession {
 public:
  IslSession() = default;
  ~IslSession() { Finish(); }
  IslSession(const IslSession&) = delete;
  IslSession& operator=(const IslSession&) = delete;

  bool Initialize();
  bool LoadScriptFromFile(const char* path);
  void InitBuffers() {}
  // The loaded file's header record: false when the file cannot be read as a
  // script (its size is then unknown and the caller stops).
  bool ReadScriptHeaderFromFile(const char* path, uint8_t header[kHeaderBytes]);
  // Renders the loaded script into its header's width x height pixels (BGRA).
  bool ExecuteScript(uint8_t* bgra);
  bool AddEffect(int32_t effectId);
  // Sets a value of effect 0 of the chain (the only one the engine builds).
  void SetEffectValue(int32_t slot, int32_t value);
  bool ExecuteScriptOnImage(uint8_t* bgra, int32_t width, int32_t height);
  void Finish();

  bool initialized() const { return initialized_; }

 private:
  bool initialized_ = false;
  std::optional<EffectScript> script_;
  EffectChain chain_;
};

// The width and height a header record carries.
int32_t HeaderWidth(const uint8_t header[kHeaderBytes]);
int32_t HeaderHeight(const uint8_t header[kHeaderBytes]);

}  // namespace crv::platform::effects
