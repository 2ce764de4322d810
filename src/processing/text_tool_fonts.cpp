// The font records and the family list. The host chooses fonts by pattern:
// there is no font dialog on Linux.
#include <string>

#include "core/engine_state.h"
#include "core/errors.h"
#include "processing/text_tool.h"

namespace crv::processing {
namespace {

using platform::text::ParseResult;

struct Refusal {
  ParseResult result;
  const char* reason;
};
// SetFontPattern takes its error text from here, so a result other than kOk without a row would be
// refused with no error recorded.
constexpr Refusal kRefusals[] = {
    {ParseResult::kNotUnderstood, "font pattern not understood"},
    {ParseResult::kTooLong, "font pattern longer than 1023 characters"},
    {ParseResult::kSizeOutOfRange, "pixel size outside 1..2000"},
    {ParseResult::kNoFont, "no font matches the pattern"},
};

TextState& T() { return Engine().processing.text; }

}  // namespace

bool SetFontPattern(platform::text::FontRequest& record, const char* pattern, const char* name) {
  // Parsing goes into a local, so a refused pattern cannot leave the caller's record half changed.
  platform::text::FontRequest parsed;
  const ParseResult result = pattern == nullptr ? ParseResult::kNotUnderstood
                                                : platform::text::ParseFontPattern(pattern, parsed);
  if (result == ParseResult::kOk) {
    record = std::move(parsed);
    return true;
  }
  for (const Refusal& r : kRefusals)
    if (r.result == result) core::SetLastError((std::string(name) + ": " + r.reason).c_str());
  return false;
}

// A positive pixelSize marks a record that is already parsed and is just copied. Otherwise its
// pattern is parsed into out on each call, and the record itself stays unset.
bool ResolveFont(const platform::text::FontRequest& record, platform::text::FontRequest& out) {
  if (record.pixelSize > 0) {
    out = record;
    return true;
  }
  return platform::text::ParseFontPattern(record.pattern, out) == ParseResult::kOk;
}

int32_t ListFontFamilies() {
  T().families = platform::text::ListFamilies();
  return int32_t(T().families.size());
}

// The pointer refers to the stored list and holds only until ListFontFamilies replaces it; an
// index outside the list gives null.
const char* FontFamilyName(int32_t index) {
  const auto& names = T().families;
  if (index < 0 || size_t(index) >= names.size()) return nullptr;
  return names[size_t(index)].c_str();
}

}  // namespace crv::processing
