// A PNG written beside its target and renamed into place.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/imaging/file_image.h"

namespace crv::platform::imaging {

namespace {

// Creates a new file next to target, never through a symlink; -1 on failure.
int CreateTemporary(const std::string& target, std::string& name) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool WritePngReplacing(const char* fileName, const uint8_t* px, int32_t w, int32_t h,
                       int32_t channels, int32_t dpm) {
  if (fileName == nullptr || *fileName == '\0') return false;
  std::string temp;
  const int fd = CreateTemporary(fileName, temp);
  if (fd < 0) return false;
  FILE* stream = fdopen(fd, "wb");
  if (stream == nullptr) {
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  // rename() replaces a symlink at fileName itself rather than its target.
  if (WritePngStream(stream, px, w, h, channels, dpm) && std::rename(temp.c_str(), fileName) == 0)
    return true;
  unlink(temp.c_str());
  return false;
}

}  // namespace crv::platform::imaging
