// The text tools' record: the two font records (zero at load) and the
// family list handed to the host by index.
#pragma once

#include <string>
#include <vector>

#include "platform/text/text.h"

namespace crv::processing {

struct TextState {
  platform::text::FontRequest textFont;       // the text tool
  platform::text::FontRequest textBrushFont;  // the text brush clips
  std::vector<std::string> families;          // as last listed
};

}  // namespace crv::processing
