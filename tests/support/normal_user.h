// Permissions mean nothing to root, so a test of what a user cannot read runs its check as a
// normal user: itself when the suite runs as one, else in a child process that has given root
// up for the user nobody. POSIX only.
#pragma once

#ifndef _WIN32

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace zav::test {

inline constexpr uid_t nobody_id = 65534;

// The check's answer, or nothing when it could not be run as a normal user. The check must not
// use the test's assertions: in the child they would be lost.
inline std::optional<bool> as_normal_user(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody_id) != 0 || ::setuid(nobody_id) != 0)
      ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2)
    return std::nullopt;
  return WEXITSTATUS(status) == 0;
}

// What goes ahead of a shell command to run it as a normal user (setpriv is util-linux's).
inline std::string as_normal_user_command() {
  return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

}  // namespace zav::test

#endif
