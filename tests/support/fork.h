// Terminals as processes: a function run in a child process (fork) whose
// result is the child's exit status, and one-byte messages between them.
#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>

namespace kx::testing {

// Runs `body` in a child process and returns the child's id (-1 when fork
// failed).  The child ends with body's result as its exit status, 99 when
// body throws: it never returns into the test program.
inline pid_t run_child(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  int rc = 99;
  try {
    rc = body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "child %d: %s\n", static_cast<int>(::getpid()), e.what());
  } catch (...) {
    std::fprintf(stderr, "child %d: unknown exception\n", static_cast<int>(::getpid()));
  }
  ::_exit(rc);
}

// Waits for a child: its exit status, 100 + the signal that killed it, or
// -1 when there is no such child.
inline int wait_child(pid_t pid) {
  if (pid <= 0) return -1;
  int st = 0;
  if (::waitpid(pid, &st, 0) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : 100 + WTERMSIG(st);
}

// One-byte messages between processes (made before the fork, so both ends
// are shared).
struct Signal {
  int fd[2];
  Signal() {
    if (::pipe(fd) != 0) throw std::runtime_error("pipe failed");
  }
  ~Signal() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  void send() { (void)!::write(fd[1], "x", 1); }
  // Waits up to a minute: a terminal that failed before sending must not
  // leave the other waiting for ever (the child then ends with 99).
  void receive() {
    pollfd p{fd[0], POLLIN, 0};
    char c;
    if (::poll(&p, 1, 60000) != 1 || ::read(fd[0], &c, 1) != 1)
      throw std::runtime_error("the other terminal sent nothing within a minute");
  }
};

}  // namespace kx::testing
