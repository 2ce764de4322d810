// How many processors the process may really use: its affinity mask, capped
// by a cgroup CPU quota where one applies. The row pool, the wand's thread
// cap and OpenCV's thread count all size themselves from this one figure.
#pragma once

#include <cstdint>
#include <string_view>

namespace crv::platform {

// At least 1; read once per call (cheap: a system call and a few small files).
int32_t UsableProcessors();

// The processors a cgroup v2 "cpu.max" text allows ("max 100000" or
// "QUOTA PERIOD"), rounded up; 0 when it sets no limit or cannot be read.
int32_t ProcessorsFromCpuMax(std::string_view cpuMax);

}  // namespace crv::platform
