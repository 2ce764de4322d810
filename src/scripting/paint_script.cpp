/*
 * Collects recorded lines in memory and writes them to the descriptor in blocks of about 64 KiB.
 * Descriptor, pending text and byte count share one engine-wide record, where fd >= 0 marks an
 * open file. Opening closes the previous file first; closing flushes the remainder and resets the
 * record.
 */
#include "scripting/paint_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string>

#include "core/engine_state.h"
#include "core/errors.h"

namespace crv::scripting {
namespace {

constexpr size_t kFlushBytes = 64 * 1024;

PaintScriptFile& F() { return Engine().scripting.paintScriptFile; }

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {  // write errors are not reported; the file just ends
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

void FlushPending() {
  PaintScriptFile& f = F();
  WriteAll(f.fd, f.pending);
  f.pending.clear();
}

// The file inside startDir/scripts, never through a symbolic link.
int CreateFile() {
  const char* dir = Engine().core.startDir;
  if (dir[0] == '\0') return -1;
  std::string folder = dir;
  if (folder.back() != '/') folder += '/';
  folder += "scripts";
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return -1;
  // O_NONBLOCK keeps a FIFO of this name from stalling the open; the check below then rejects
  // anything but a regular file.
  int fd = ::openat(dirFd, "luapaint.srp",
                    O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  ::close(dirFd);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

}  // namespace

bool OpenPaintScript() {
  ClosePaintScript();
  const int fd = CreateFile();
  if (fd < 0) {
    core::SetLastError("Lua paint script cannot be created");
    return false;
  }
  F().fd = fd;
  return true;
}

void ClosePaintScript() {
  PaintScriptFile& f = F();
  if (f.fd < 0) return;
  FlushPending();
  ::close(f.fd);
  f = {};
}

bool PaintScriptOpen() { return F().fd >= 0; }

bool PaintLine(std::string_view text) {
  PaintScriptFile& f = F();
  // Tested before anything is appended, so a refused line leaves text and count unchanged. The 2
  // is the CR LF: at 67108862 bytes an empty line still fits.
  if (f.bytes + int64_t(text.size()) + 2 > kMaxPaintScriptBytes) return false;
  f.pending.append(text);
  f.pending.append("\r\n");
  f.bytes += int64_t(text.size()) + 2;
  if (f.pending.size() >= kFlushBytes) FlushPending();
  return true;
}

std::string_view FormatNumber(double v, char (&buffer)[32]) {
  // At most 14 significant digits, so 0.1 + 0.2 gives 0.3; a long result such as
  // -1.2345678901234e-308 takes 21 characters.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 14);
  return std::string_view(buffer, size_t(result.ptr - buffer));
}

}  // namespace crv::scripting
