// Reading paint-script files: a keyword line followed by one line per value,
// lines ending in CR LF or LF. Read one command at a time, so a script of any
// length replays in bounded memory.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace cli {

struct PaintCommand {
  std::string keyword;
  std::vector<std::string> values;  // as written
  int64_t line = 0;                 // line number of the keyword
  bool known = false;               // the keyword is one of the file format's
  std::string problem;              // why the command is malformed, or empty
};

class PaintScriptReader {
 public:
  explicit PaintScriptReader(std::istream& in) : in_(in) {}
  // Reads the header (1554, Description, RandomSeed); false with a problem text.
  bool ReadHeader(std::string& problem, int32_t& seed);
  // The next command; false at the end of the file.
  bool Next(PaintCommand& out);
  int64_t lineNumber() const { return line_; }
  bool sawScriptEnd() const { return sawEnd_; }

 private:
  bool ReadLine(std::string& out);
  bool PeekLine(std::string& out);

  std::istream& in_;
  int64_t line_ = 0;
  bool havePeek_ = false;
  std::string peek_;
  bool sawEnd_ = false;
};

// The number of value lines a keyword takes, or -1 for an unknown keyword.
int32_t PaintKeywordArity(const std::string& keyword);
// A value line that is a number (Lua writes numbers in %.14g form).
bool ParseNumber(const std::string& text, double& value);

}  // namespace cli
