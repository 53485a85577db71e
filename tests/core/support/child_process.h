#pragma once
// Runs a piece of a test in a child process: for what must not touch the test
// process itself (a file-size limit, a private mount, a crash). The child's
// body returns the bytes it reports; the parent gets them back with the way
// the child ended.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace rubrikon::test {

struct ChildResult {
  std::string report;  // what the body returned (empty when it died first)
  int exit_code = -1;  // the body's exit code, when it exited
  int signal = 0;      // the signal that ended the child, when one did
  bool exited() const { return signal == 0 && exit_code >= 0; }
};

// `body` runs in the child and returns its report and exit code; an exception
// that escapes it is the test's own fault and ends the child with code 3.
inline ChildResult run_in_child(const std::function<std::string(int& exit_code)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(fds[0]);
    int code = 0;
    std::string out;
    try {
      out = body(code);
    } catch (const std::exception& e) {
      out = std::string("the child's body threw: ") + e.what();
      code = 3;
    }
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(code);
  }
  ::close(fds[1]);
  ChildResult result;
  char buf[65536];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) result.report.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

}  // namespace rubrikon::test
