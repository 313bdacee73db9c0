#include "tests/desktop/child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace desktop_tests {
namespace {

pid_t Start(const std::vector<std::string>& argv, int keepFd) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed for " + argv.front());
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the test died before the line above
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, int keepFd)
    : pid_(Start(argv, keepFd)) {}

ChildProcess::~ChildProcess() {
  End();
}

void ChildProcess::End() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  WaitFor(pid_);
  pid_ = -1;
}

int RunToEnd(const std::vector<std::string>& argv) {
  return WaitFor(Start(argv, -1));
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace desktop_tests
