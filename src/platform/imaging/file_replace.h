// Replacing a file only with a complete new one: the writer fills a fresh
// temporary file beside the target, which is renamed over the target only
// when the writer succeeds; otherwise the temporary file is removed and the
// target keeps its old contents.
#pragma once

#include <functional>

namespace crv::platform::imaging {

// write(tempPath) returns true when the file is complete. False when the
// temporary file cannot be made, the writer fails (or throws, which goes on)
// or the rename fails.
bool WriteFileReplacing(const char* path, const std::function<bool(const char* tempPath)>& write);

}  // namespace crv::platform::imaging
