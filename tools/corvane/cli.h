// Shared plumbing of the command-line program: arguments, exit codes,
// messages, stage timing and the progress bar.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

enum ExitCode { kOk = 0, kEngineFailure = 1, kUsage = 2 };

// A usage mistake: bad arguments, unknown names. Exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The engine or a file refused the work. Exit status 1.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Raises Failure with the message and the engine's last-error text.
[[noreturn]] void FailWithEngineError(const std::string& what);

// Positional arguments and --options of one subcommand.
class Args {
 public:
  Args(int argc, char** argv, int first);
  // Takes --name VALUE (or --name=VALUE); empty when absent.
  std::string TakeOption(const std::string& name);
  bool TakeFlag(const std::string& name);
  // Call after every option was taken: unknown options are usage errors.
  void RejectUnknownOptions() const;
  const std::vector<std::string>& positional() const { return positional_; }

 private:
  std::vector<std::string> positional_;
  std::vector<std::string> options_;
};

struct Size {
  int32_t width = 0, height = 0;
};
// Short options and their long names ("-v" is "--verbose").
inline constexpr struct {
  const char* shortName;
  const char* longName;
} kShortOptions[] = {{"-v", "--verbose"}, {"-q", "--quiet"}, {"-h", "--help"}};
// "WxH" with both sides 1..32768.
Size ParseSize(const std::string& text);
// A whole number within [lo, hi]; names the argument in the error.
int32_t ParseInt(const std::string& text, int32_t lo, int32_t hi, const char* what);

// What a command says on stderr: by default only warnings and the progress
// bar of long work; --verbose adds the stage timings and closing lines;
// --quiet leaves nothing but errors.
enum class Verbosity { kQuiet, kNormal, kVerbose };

class Reporter {
 public:
  explicit Reporter(Verbosity verbosity);
  // Starts a stage; Done prints its line with the elapsed time when verbose.
  void Stage(const std::string& name);
  void Done();
  // A closing line (what was written), when verbose.
  void Info(const std::string& line) const;
  // Something the user should know although the command succeeds.
  void Warn(const std::string& line) const;
  // A bar for long work: drawn only on a terminal, after about a second.
  void Progress(int64_t done, int64_t total);
  void EndProgress();
  bool quiet() const { return verbosity_ == Verbosity::kQuiet; }
  // The demo is a showcase: it shows its stages unless told to be quiet.
  void ShowStagesUnlessQuiet() {
    if (!quiet()) verbosity_ = Verbosity::kVerbose;
  }

 private:
  bool verbose() const { return verbosity_ == Verbosity::kVerbose; }

  Verbosity verbosity_;
  bool terminal_;
  bool barShown_ = false;
  std::string stage_;
  std::chrono::steady_clock::time_point stageStart_;
  std::chrono::steady_clock::time_point progressStart_;
  bool progressStarted_ = false;
};

std::string LowerExtension(const std::string& path);

}  // namespace cli
