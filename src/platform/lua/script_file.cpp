// Script files are untrusted: the engine opens and reads them itself (no
// FIFO or device can block the run, no size surprises) and hands the
// interpreter source text only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/lua/sandbox.h"

namespace crv::platform::lua {
namespace {

bool ReadRegularFile(const char* path, std::string& out, std::string& error) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = std::string("cannot open ") + path;
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) {
    error = std::string(path) + " is not a regular file";
  } else if (size_t(st.st_size) > kMaxScriptBytes) {
    error = std::string(path) + " is larger than 4 MiB";
    ok = false;
  } else {
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (ok && done < out.size()) {
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n > 0)
        done += size_t(n);
      else if (n == 0)
        out.resize(done);  // the file shrank while being read
      else
        ok = false;
    }
    if (!ok) error = std::string("cannot read ") + path;
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool LoadScriptFile(lua_State* L, const char* path, std::string& error) {
  std::string text;
  if (!ReadRegularFile(path, text, error)) return false;
  // A first line starting with '#' is skipped; its line end stays, so line
  // numbers in messages still match the file.
  size_t start = 0;
  if (!text.empty() && text[0] == '#') {
    start = text.find('\n');
    if (start == std::string::npos) start = text.size();
  }
  if (IsBinaryChunk(text.data() + start, text.size() - start)) {
    error = std::string(path) + ": precompiled chunks are refused";
    return false;
  }
  const std::string name = std::string("@") + path;
  if (luaL_loadbuffer(L, text.data() + start, text.size() - start, name.c_str()) != 0) {
    error = ErrorText(L, -1);
    lua_pop(L, 1);
    return false;
  }
  return true;
}

}  // namespace crv::platform::lua
