#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace desktop_tests {

// A program run for a test, in a process group of its own, ended (SIGTERM to the group, then
// waited for) when this is destroyed, so that what it started itself ends with it. The child is
// also killed when the test process dies, so no server outlives a crashed test. keepFd, when not
// -1, stays open in the child (the others are closed on exec only when they are marked so). env:
// further variables of the child.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv, int keepFd = -1,
                        const std::vector<std::pair<std::string, std::string>>& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Ends the child now; destroying it afterwards does nothing more.
  void End();

 private:
  pid_t pid_ = -1;
};

// Runs a program to its end and returns its exit status (-1 when it did not exit normally).
int RunToEnd(const std::vector<std::string>& argv);

// Whether a program of that name is on PATH.
bool OnPath(const std::string& program);

}  // namespace desktop_tests
