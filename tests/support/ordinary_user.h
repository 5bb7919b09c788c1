// Runs a piece of a test as an ordinary user, for the checks root would pass
// (root may write any file).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testing_support {

// Runs `body` and returns what it returned; as root it runs in a child that
// has become "nobody" (101 when the child did not end normally, 100 when it
// could not become nobody).
inline int AsOrdinaryUser(const std::function<int()>& body) {
  if (geteuid() != 0) return body();
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

}  // namespace testing_support
