// Test helpers for X11: an Xvfb server of the test's own and a guard that
// restores DISPLAY.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace crv::testing {

// Restores DISPLAY when a test changes it.
class DisplayEnv {
 public:
  DisplayEnv() {
    const char* d = std::getenv("DISPLAY");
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

// An Xvfb server of the test's own. It takes a display number of its own
// choosing (from the process id, moving on when a number is taken), since
// servers that pick the first free number race each other when tests run in
// parallel.
class Xvfb {
 public:
  Xvfb() {
    available_ = access("/usr/bin/Xvfb", X_OK) == 0;
    if (!available_) return;
    const int base = 200 + int(getpid() % 3000) * 3;
    for (int attempt = 0; attempt < 8 && name_.empty(); ++attempt) Start(base + attempt);
  }
  ~Xvfb() { Stop(); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool Available() const { return available_; }
  // The server takes clients; its name is then set.
  bool Running() const { return !name_.empty(); }
  const std::string& Name() const { return name_; }

 private:
  void Start(int number) {
    const std::string display = ":" + std::to_string(number);
    // -noreset: the server would otherwise reset (and refuse clients for a
    // moment) each time its last client leaves, as the readiness probe does.
    const char* argv[] = {"Xvfb",      display.c_str(), "-screen",  "0",    "640x480x24",
                          "-nolisten", "tcp",           "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid_, "/usr/bin/Xvfb", &actions, nullptr,
                                    const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = -1;
      return;
    }
    // Up to 10 s for a busy machine; a server that exits lost the number.
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
      const bool up = xcb_connection_has_error(c) == 0;
      xcb_disconnect(c);
      if (up && OwnsLock(number)) {
        name_ = display;
        return;
      }
      if (up) break;  // another server holds this number
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop();
  }

  // The server writes its pid into the display's lock file: a connection that
  // went through to another test's server does not count.
  bool OwnsLock(int number) const {
    const std::string path = "/tmp/.X" + std::to_string(number) + "-lock";
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    long pid = 0;
    const bool read = std::fscanf(f, "%ld", &pid) == 1;
    std::fclose(f);
    return read && pid == long(pid_);
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  bool available_ = false;
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace crv::testing
