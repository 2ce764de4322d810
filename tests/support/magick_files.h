// File-test helpers: a scratch directory removed on exit, a shell command's
// output, and ImageMagick's decode of a file as an independent reader.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace crv::test {

struct TempDir {
  std::filesystem::path path;
  // prefix names the directory under /tmp, so a leftover one shows its test.
  explicit TempDir(const std::string& prefix) {
    std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// The command's standard output; its errors are dropped.
inline std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

inline std::vector<uint8_t> ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// ImageMagick's decode of a file's first frame as packed 8-bit RGBA.
inline std::vector<uint8_t> MagickRGBA(const std::string& file, const TempDir& dir) {
  const std::string raw = dir / "decoded.rgba";
  Shell("convert '" + file + "[0]' -depth 8 rgba:'" + raw + "'");
  return ReadAll(raw);
}

}  // namespace crv::test
