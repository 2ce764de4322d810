// The bounded pattern matcher against the interpreter's own on small inputs:
// the first byte splits the rest into subject and pattern; results (or both
// failures) must agree, and the bounded side must stay inside its buffers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/pattern_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Small enough that the interpreter's unbounded backtracking stays quick.
  if (size < 2 || size > 40) return 0;
  static crv_test::PatternOracle oracle;
  const size_t cut = 1 + data[0] % (size - 1);
  const std::string subject(reinterpret_cast<const char*>(data) + 1, cut - 1);
  const std::string pattern(reinterpret_cast<const char*>(data) + cut, size - cut);
  if (pattern.size() > 12) return 0;
  const int init = int(data[0] >> 4) - 4;
  if (!oracle.Compare(subject, pattern, init, "%1-%0").empty()) std::abort();
  return 0;
}
