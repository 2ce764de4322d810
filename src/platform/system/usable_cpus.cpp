/*
 * Takes the smaller of two figures: the processors in the affinity mask and those that the cgroup
 * CPU quotas allow. The quota side finds the process's cgroup, reads its cpu.max and those of its
 * ancestors, and converts each text to a processor count. There 0 means no limit, so it must not
 * enter a minimum.
 */
#include "platform/system/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace crv::platform {
namespace {

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str().substr(0, 4096);
}

int32_t AffinityCount() {
  cpu_set_t set;
  // The call fails when the kernel's mask does not fit the set; the fallback may report 0, hence
  // the floor of 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

// The tightest quota on the way from this process's cgroup up to the root.
int32_t CgroupQuota() {
  const std::string self = ReadSmallFile("/proc/self/cgroup");
  const size_t at = self.find("0::");
  if (at == std::string::npos) return 0;
  std::string path = self.substr(at + 3);
  path = path.substr(0, path.find('\n'));
  int32_t tightest = 0;
  // For "/a/b" this reads the quota of "/a/b", then of "/a", and stops at "/". A parent's quota
  // binds its children too, so the smallest one counts.
  for (;;) {
    const int32_t n = ProcessorsFromCpuMax(ReadSmallFile("/sys/fs/cgroup" + path + "/cpu.max"));
    if (n > 0) tightest = tightest > 0 ? std::min(tightest, n) : n;
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path.size() <= 1) break;
    path = slash == 0 ? "/" : path.substr(0, slash);
    if (path == "/") {
      // The root group has no cpu.max; stop here.
      break;
    }
  }
  return tightest;
}

// The whole text as one decimal number, nothing before or after.
bool ParseWhole(std::string_view text, int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

int32_t ProcessorsFromCpuMax(std::string_view text) {
  const size_t space = text.find(' ');
  if (space == std::string_view::npos) return 0;
  const std::string_view quotaText = text.substr(0, space);
  std::string_view periodText = text.substr(space + 1);
  periodText = periodText.substr(0, periodText.find_first_of("\n "));
  int64_t quota = 0, period = 0;
  if (!ParseWhole(quotaText, quota) || !ParseWhole(periodText, period))
    return 0;  // "max", or text that is not a quota
  if (quota <= 0 || period <= 0) return 0;
  // Rounds up, so "150000 100000" gives 2 and "50000 100000" gives 1.
  const int64_t n = (quota + period - 1) / period;
  return static_cast<int32_t>(std::clamp<int64_t>(n, 1, 1 << 16));
}

int32_t UsableProcessors() {
  const int32_t affinity = AffinityCount();
  const int32_t quota = CgroupQuota();
  return quota > 0 ? std::min(affinity, quota) : affinity;
}

}  // namespace crv::platform
