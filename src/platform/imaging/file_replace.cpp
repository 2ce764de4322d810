#include "platform/imaging/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace crv::platform::imaging {
namespace {

std::atomic<uint32_t> gTempCounter{0};

// Removes the temporary file unless it was renamed, also when the writer throws.
struct TempFile {
  std::string path;
  bool keep = false;
  ~TempFile() {
    if (!keep) ::unlink(path.c_str());
  }
};

}  // namespace

bool WriteFileReplacing(const char* path, const std::function<bool(const char* tempPath)>& write) {
  if (path == nullptr || path[0] == '\0') return false;
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string temp = std::string(path) + "." + std::to_string(::getpid()) + "." +
                       std::to_string(gTempCounter.fetch_add(1)) + ".tmp";
    // O_EXCL: never write through a file or link someone else put there.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    ::close(fd);
    TempFile file{std::move(temp)};
    if (!write(file.path.c_str()) || std::rename(file.path.c_str(), path) != 0) return false;
    file.keep = true;
    return true;
  }
  return false;
}

}  // namespace crv::platform::imaging
