/*
 * Gathers the texts of a few kernel files and the address-space limit, then derives the figures
 * from them in a function that does no reading of its own. A file that cannot be opened becomes an
 * empty text and a missing number becomes -1, which the derivation turns into zero or into no
 * limit. Results are in kB, while the cgroup and address-space limits arrive in bytes.
 */
#include "platform/system/memory_status.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace crv::platform {
namespace {

// x86-64 user address space (47 bits): what "total virtual" is without a limit.
constexpr int64_t kUserAddressSpaceKb = (int64_t(1) << 47) / 1024;

// Stops at the first character after the digits, so " 123 kB" gives 123; an empty text or one
// without a leading number gives -1.
int64_t ParseInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr != text.data() ? value : -1;
}

// The value of "Key:   123 kB" lines; -1 when the key is absent.
int64_t FieldKb(std::string_view text, std::string_view key) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    // The colon must follow the key directly, so a longer field name that merely starts with the
    // key does not match.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':')
      return ParseInt(line.substr(key.size() + 1));
    at = end + 1;
  }
  return -1;
}

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str().substr(0, 1 << 16);
}

std::string OwnCgroupDir() {
  const std::string self = ReadSmallFile("/proc/self/cgroup");
  // "0::" marks the cgroup v2 entry; without it no directory is returned and no cgroup limit
  // applies.
  const size_t at = self.find("0::");
  if (at == std::string::npos) return {};
  std::string path = self.substr(at + 3);
  path = path.substr(0, path.find('\n'));
  if (path.find("..") != std::string::npos) return {};
  return "/sys/fs/cgroup" + path;
}

}  // namespace

MemoryStatus MemoryStatusFrom(const MemorySources& s) {
  MemoryStatus status;
  const int64_t total = std::max<int64_t>(0, FieldKb(s.meminfo, "MemTotal"));
  int64_t avail = FieldKb(s.meminfo, "MemAvailable");
  if (avail < 0) avail = std::max<int64_t>(0, FieldKb(s.meminfo, "MemFree"));
  const int64_t swapTotal = std::max<int64_t>(0, FieldKb(s.meminfo, "SwapTotal"));
  const int64_t swapFree = std::max<int64_t>(0, FieldKb(s.meminfo, "SwapFree"));

  status.totalPhysKb = total;
  status.availPhysKb = std::min(avail, total);
  const int64_t limitBytes = ParseInt(s.cgroupMax);  // "max" reads as no number
  if (limitBytes > 0) {
    const int64_t limitKb = limitBytes / 1024;
    const int64_t usedKb = std::max<int64_t>(0, ParseInt(s.cgroupCurrent)) / 1024;
    status.totalPhysKb = std::min(status.totalPhysKb, limitKb);
    // With a 1 GiB limit and 768 MiB in use, at most 262144 kB count as available; use above the
    // limit gives 0.
    status.availPhysKb = std::min(status.availPhysKb, std::max<int64_t>(0, limitKb - usedKb));
  }
  status.totalPageFileKb = status.totalPhysKb + swapTotal;
  status.availPageFileKb = status.availPhysKb + swapFree;

  status.totalVirtualKb =
      s.addressLimitBytes >= 0 ? s.addressLimitBytes / 1024 : kUserAddressSpaceKb;
  const int64_t mappedKb = std::max<int64_t>(0, FieldKb(s.selfStatus, "VmSize"));
  status.availVirtualKb = std::max<int64_t>(0, status.totalVirtualKb - mappedKb);
  return status;
}

MemoryStatus QueryMemoryStatus() {
  const std::string meminfo = ReadSmallFile("/proc/meminfo");
  const std::string cgroup = OwnCgroupDir();
  const std::string cgroupMax = cgroup.empty() ? "" : ReadSmallFile(cgroup + "/memory.max");
  const std::string cgroupCurrent = cgroup.empty() ? "" : ReadSmallFile(cgroup + "/memory.current");
  const std::string selfStatus = ReadSmallFile("/proc/self/status");
  // The sources are views into the strings above, which must therefore outlive the call below.
  MemorySources sources{meminfo, cgroupMax, cgroupCurrent, selfStatus};
  rlimit limit{};
  // The limit type is unsigned, so a huge value is capped before the cast; a negative result would
  // read as unlimited.
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    sources.addressLimitBytes = int64_t(std::min<rlim_t>(limit.rlim_cur, INT64_MAX));
  return MemoryStatusFrom(sources);
}

}  // namespace crv::platform
