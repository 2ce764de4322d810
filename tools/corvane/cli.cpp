/*
 * Splits a command line into positionals and options, reports to stderr and raises the program's
 * two kinds of error. A command takes the options it knows out of Args, then calls
 * RejectUnknownOptions, which treats whatever is left as a mistake, so that call has to come after
 * the last Take. Reporter holds one current stage and one progress bar: Stage starts the clock,
 * Done wipes the bar and then prints the time.
 */
#include "cli.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "corvane.h"

namespace cli {

void FailWithEngineError(const std::string& what) {
  const char* text = CRV_GetLastError();
  std::string message = what;
  if (text != nullptr && *text != '\0') message += " (engine: " + std::string(text) + ")";
  throw Failure(message);
}

Args::Args(int argc, char** argv, int first) {
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    for (const auto& o : kShortOptions)
      if (a == o.shortName) a = o.longName;
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      // options_ is a flat list of name and value pairs, so its length stays even; the Take
      // methods step by two and erase two.
      options_.push_back(a);
      // An option's value follows it unless it is written --name=value;
      // the flags never take one.
      const bool flag = a == "--quiet" || a == "--verbose" || a == "--help";
      // The next word is a value unless it starts with two dashes, so "--s1 -5" stores -5. With
      // nothing to take, an empty string keeps the pair whole.
      if (!flag && a.find('=') == std::string::npos && i + 1 < argc &&
          std::string(argv[i + 1]).compare(0, 2, "--") != 0)
        options_.push_back(argv[++i]);
      else
        options_.push_back("");
    } else {
      positional_.push_back(a);
    }
  }
}

std::string Args::TakeOption(const std::string& name) {
  const std::string key = "--" + name;
  for (size_t i = 0; i + 1 < options_.size(); i += 2) {
    const std::string& o = options_[i];
    if (o == key) {
      std::string v = options_[i + 1];
      if (v.empty()) throw UsageError(key + " needs a value");
      // A repeat of the option stays in the list: another call returns it, otherwise
      // RejectUnknownOptions reports it.
      options_.erase(options_.begin() + i, options_.begin() + i + 2);
      return v;
    }
    // The "=" is part of the comparison, so --s1 does not match --s10=3.
    if (o.compare(0, key.size() + 1, key + "=") == 0) {
      std::string v = o.substr(key.size() + 1);
      options_.erase(options_.begin() + i, options_.begin() + i + 2);
      if (v.empty()) throw UsageError(key + " needs a value");
      return v;
    }
  }
  return "";
}

bool Args::TakeFlag(const std::string& name) {
  const std::string key = "--" + name;
  for (size_t i = 0; i + 1 < options_.size(); i += 2) {
    if (options_[i] != key) continue;
    options_.erase(options_.begin() + i, options_.begin() + i + 2);
    return true;
  }
  return false;
}

void Args::RejectUnknownOptions() const {
  if (!options_.empty()) throw UsageError("unknown option " + options_.front());
}

int32_t ParseInt(const std::string& text, int32_t lo, int32_t hi, const char* what) {
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // Empty text leaves end on the terminator just as a good number does, hence its own test. "12a"
  // stops at the a, and a number too big for long sets errno. The range is checked on the long,
  // before the cast could cut it.
  if (text.empty() || *end != '\0' || errno != 0 || v < lo || v > hi)
    throw UsageError(std::string("bad ") + what + " '" + text + "' (expected " +
                     std::to_string(lo) + ".." + std::to_string(hi) + ")");
  return static_cast<int32_t>(v);
}

Size ParseSize(const std::string& text) {
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos) throw UsageError("bad size '" + text + "' (expected WxH)");
  Size s;
  s.width = ParseInt(text.substr(0, x), 1, 32768, "width");
  // "640x480x2" fails here, because "480x2" is not a whole number.
  s.height = ParseInt(text.substr(x + 1), 1, 32768, "height");
  return s;
}

Reporter::Reporter(Verbosity verbosity)
    : verbosity_(verbosity), terminal_(isatty(STDERR_FILENO) == 1) {}

void Reporter::Stage(const std::string& name) {
  stage_ = name;
  stageStart_ = std::chrono::steady_clock::now();
}

void Reporter::Done() {
  EndProgress();
  if (!verbose()) return;
  double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stageStart_)
          .count();
  std::fprintf(stderr, "%-44s %8.1f ms\n", stage_.c_str(), ms);
}

void Reporter::Info(const std::string& line) const {
  if (verbose()) std::fprintf(stderr, "%s\n", line.c_str());
}

void Reporter::Warn(const std::string& line) const {
  if (!quiet()) std::fprintf(stderr, "%s\n", line.c_str());
}

void Reporter::Progress(int64_t done, int64_t total) {
  if (quiet() || !terminal_ || total <= 0) return;
  auto now = std::chrono::steady_clock::now();
  if (!progressStarted_) {
    progressStarted_ = true;
    progressStart_ = now;
  }
  // The first call only starts the clock, so work that ends within a second draws nothing.
  if (now - progressStart_ < std::chrono::seconds(1)) return;
  const int width = 40;
  // 250 of 1000 fills 10 of the 40 cells. The clamp keeps both printf widths from going negative
  // when done strays outside 0..total.
  int filled = static_cast<int>(std::clamp<int64_t>(done * width / total, 0, width));
  std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
               width - filled, "", static_cast<int>(done * 100 / total));
  std::fflush(stderr);
  barShown_ = true;
}

void Reporter::EndProgress() {
  // Sixty blanks cover the 47 columns of the bar and its percentage.
  if (barShown_) std::fprintf(stderr, "\r%60s\r", "");
  barShown_ = false;
  progressStarted_ = false;
}

std::string LowerExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: "a.d/file" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace cli
