// An Xvfb server of the test's own on a display number it picks itself, child
// processes (xclip) run against it, and a guard that restores DISPLAY.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace crv::test {

// Restores DISPLAY when a test changes it.
class DisplayEnv {
 public:
  DisplayEnv() {
    const char* d = getenv("DISPLAY");
    had_ = d != nullptr;
    if (had_) saved_ = d;
  }
  ~DisplayEnv() {
    if (had_)
      setenv("DISPLAY", saved_.c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

 private:
  bool had_ = false;
  std::string saved_;
};

// Starts a child with stdin / stdout redirected to files (empty: inherited;
// stderr goes to /dev/null); -1 when it cannot start.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& in = "",
                   const std::string& out = "", const std::string& err = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!in.empty()) posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  if (!out.empty())
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the child's exit (killing it after `seconds`); its exit status, or -1.
inline int Finish(pid_t pid, int seconds = 30) {
  if (pid <= 0) return -1;
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// The server takes a display number from a high range, away from the low
// numbers other test servers ask Xvfb for; -displayfd reports when it
// listens, and a number in use makes it exit at once, so the next is tried.
// The pipe stays open while the server runs: a report written into a closed
// pipe (its line in two writes, or again after a reset) is fatal for it.
class Xvfb {
 public:
  // screen: "WxHxD".
  explicit Xvfb(const std::string& screen = "320x240x24") {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    installed_ = true;
    for (int attempt = 0; attempt < 8 && name_.empty(); ++attempt)
      Start(":" + std::to_string(400 + (unsigned(getpid()) * 37u + unsigned(attempt) * 101u +
                                        unsigned(screen.size()) * 7u + unsigned(screen[6])) %
                                           500u),
            screen);
  }
  ~Xvfb() {
    Stop(pid_);
    if (report_ >= 0) close(report_);
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool Installed() const { return installed_; }
  bool Running() const { return pid_ > 0 && !name_.empty(); }
  const std::string& Name() const { return name_; }

 private:
  void Start(const std::string& display, const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",     display.c_str(), "-displayfd", fd.c_str(), "-screen",
                          "0",        screen.c_str(),  "-nolisten",  "tcp",      "-br",
                          "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, "/usr/bin/Xvfb", &actions, nullptr,
                                    const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      return;
    }
    char buffer[32] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);  // written once it listens
    if (n <= 0) {  // the number was taken: the server has exited
      close(fds[0]);
      waitpid(pid, nullptr, 0);
      return;
    }
    pid_ = pid;
    report_ = fds[0];
    name_ = ":" + std::to_string(std::atoi(buffer));
  }

  bool installed_ = false;
  int report_ = -1;
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace crv::test
