// The wand environment: one genesis per process, terminus at unload.
#include <atomic>
#include <mutex>

#include "platform/magick/wand.h"
#include "platform/system/usable_cpus.h"

namespace crv::platform::magick {
namespace {

std::atomic<int32_t> requestedThreads{0};  // 0 = every usable processor

MagickSizeType EffectiveThreads() {
  const int32_t n = requestedThreads.load();
  if (n > 0) return MagickSizeType(n);
  // The wand caps itself at the processors it may run on; asking for the
  // machine's count would leave our figure and its own apart.
  return MagickSizeType(platform::UsableProcessors());
}

class Environment {
 public:
  static Environment& Get() {
    // Destroyed at unload, after every engine call has returned.
    static Environment environment;
    return environment;
  }

  bool Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
      MagickWandGenesis();
      started_ = IsMagickWandInstantiated() == MagickTrue;
      // The cap must follow genesis: genesis reads the defaults afresh.
      if (started_) MagickSetResourceLimit(ThreadResource, EffectiveThreads());
    }
    return started_;
  }

  bool Started() {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
  }

  void ApplyThreads() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_) MagickSetResourceLimit(ThreadResource, EffectiveThreads());
  }

  ~Environment() {
    if (started_) MagickWandTerminus();
  }

 private:
  std::mutex mutex_;
  bool started_ = false;
};

}  // namespace

bool Start() {
  try {
    return Environment::Get().Start();
  } catch (...) {
    return false;
  }
}

bool IsStarted() {
  try {
    return Environment::Get().Started();
  } catch (...) {
    return false;
  }
}

void SetThreadLimit(int32_t threads) {
  requestedThreads.store(threads > 0 ? threads : 0);
  try {
    Environment::Get().ApplyThreads();
  } catch (...) {
  }
}

int32_t ThreadLimit() { return static_cast<int32_t>(EffectiveThreads()); }

}  // namespace crv::platform::magick
