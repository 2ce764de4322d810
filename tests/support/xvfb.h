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

// An Xvfb server of the test's own, on a display number it picks itself.
class Xvfb {
 public:
  Xvfb() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                          "640x480x24", "-nolisten",  "tcp",      nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid_, "/usr/bin/Xvfb", &actions, nullptr,
                                    const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(fds[0]);
      return;
    }
    char buffer[32] = {};
    ssize_t n = read(fds[0], buffer, sizeof buffer - 1);  // the server writes it when ready
    close(fds[0]);
    if (n > 0) name_ = ":" + std::to_string(std::atoi(buffer));
    // On a busy machine the server may announce itself before it accepts
    // clients: wait until a connection goes through (or give the name up).
    if (!name_.empty() && !Reachable()) name_.clear();
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Available() const { return pid_ > 0; }
  // The server took clients within the wait; its name is then set.
  bool Running() const { return !name_.empty(); }
  const std::string& Name() const { return name_; }

 private:
  bool Reachable() const {
    for (int i = 0; i < 200; ++i) {
      xcb_connection_t* c = xcb_connect(name_.c_str(), nullptr);
      const bool ok = xcb_connection_has_error(c) == 0;
      xcb_disconnect(c);
      if (ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace crv::testing
