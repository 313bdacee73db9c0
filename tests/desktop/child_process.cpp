#include "tests/desktop/child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace desktop_tests {
namespace {

constexpr std::chrono::milliseconds kEndLimit(5000);

using Environment = std::vector<std::pair<std::string, std::string>>;

// This process's environment with the given variables set; made before the fork, since the child
// of a threaded process may only make async-signal-safe calls.
std::vector<std::string> ChildEnvironment(const Environment& env) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : env) replaced = replaced || text.rfind(name + "=", 0) == 0;
    if (!replaced) entries.push_back(text);
  }
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  return entries;
}

pid_t Start(const std::vector<std::string>& argv, int keepFd, const Environment& env) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> entries = ChildEnvironment(env);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed for " + argv.front());
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the test died before the line above
    setpgid(0, 0);
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);  // also here, so that the group exists before the child gets to it
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the child has ended within the limit (it is then waited for).
bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, int keepFd, const Environment& env)
    : pid_(Start(argv, keepFd, env)) {}

ChildProcess::~ChildProcess() {
  End();
}

// A program that does not end on SIGTERM in time (Fluxbox looks at the signal only when an X
// event comes) is killed.
void ChildProcess::End() {
  if (pid_ < 0) return;
  kill(-pid_, SIGTERM);
  if (!EndsWithin(pid_, kEndLimit)) {
    kill(-pid_, SIGKILL);
    WaitFor(pid_);
  }
  pid_ = -1;
}

int RunToEnd(const std::vector<std::string>& argv) {
  return WaitFor(Start(argv, -1, {}));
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
