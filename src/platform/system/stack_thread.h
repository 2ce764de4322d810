// Runs a job on a new thread with a stack of a known size, while the caller
// waits. Script runs use it so that the C stack their bounded recursion
// needs does not depend on the host's thread.
#pragma once

#include <cstddef>
#include <functional>

namespace crv::platform {

constexpr size_t kScriptStackBytes = size_t(64) << 20;

// Starts job on a thread with stackBytes of stack; wait() is called on the
// calling thread until the job has returned (it may service requests from the
// job meanwhile and returns once the job has finished). False when no thread
// could be started (the job did not run).
bool RunOnStack(size_t stackBytes, const std::function<void()>& job,
                const std::function<void()>& waitUntilDone);

}  // namespace crv::platform
