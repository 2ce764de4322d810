/*
 * Keeps a script and an effect chain behind one initialized flag and hands the work to the effect
 * library. Loading and then ExecuteScript renders a file; AddEffect, SetEffectValue and then
 * ExecuteScriptOnImage alters a caller's image. The two paths share only the flag.
 */
#include "platform/effects/isl.h"

#include <cstring>

namespace crv::platform::effects {
namespace {

int32_t ReadInt(const uint8_t* header, int32_t offset) {
  int32_t v = 0;
  std::memcpy(&v, header + offset, sizeof v);
  return v;
}

}  // namespace

// Finish runs first, so initializing again drops any loaded script and chained effects.
bool IslSession::Initialize() {
  Finish();
  initialized_ = true;
  return true;
}

bool IslSession::LoadScriptFromFile(const char* path) {
  if (!initialized_ || path == nullptr) return false;
  // Parsed into a local because a failed parse leaves its output unspecified; script_ then keeps
  // the previous script.
  EffectScript s;
  if (!LoadEffectScript(path, s)) return false;
  script_ = std::move(s);
  return true;
}

bool IslSession::ReadScriptHeaderFromFile(const char* path, uint8_t header[kHeaderBytes]) {
  if (!initialized_ || path == nullptr || header == nullptr) return false;
  EffectScript s;
  if (!LoadEffectScript(path, s)) return false;
  WriteScriptHeader(s, header);
  return true;
}

bool IslSession::ExecuteScript(uint8_t* bgra) {
  if (!initialized_ || !script_ || bgra == nullptr) return false;
  return RenderEffectScript(*script_, bgra);
}

bool IslSession::AddEffect(int32_t effectId) { return initialized_ && chain_.AddEffect(effectId); }

void IslSession::SetEffectValue(int32_t slot, int32_t value) {
  // The result is dropped, so a value set before AddEffect is silently lost.
  if (initialized_) chain_.SetEffectValue(0, slot, value);
}

bool IslSession::ExecuteScriptOnImage(uint8_t* bgra, int32_t width, int32_t height) {
  return initialized_ && chain_.ExecuteOnImage(bgra, width, height);
}

void IslSession::Finish() {
  initialized_ = false;
  script_.reset();
  chain_.Clear();
}

int32_t HeaderWidth(const uint8_t header[kHeaderBytes]) {
  return ReadInt(header, kHeaderWidthOffset);
}
int32_t HeaderHeight(const uint8_t header[kHeaderBytes]) {
  return ReadInt(header, kHeaderHeightOffset);
}

}  // namespace crv::platform::effects
