#include "platform/desktop/termination_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform {
namespace {

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Ends the process by the signal's default action (for SIGINT and SIGTERM: terminated by that
// signal). The signal is blocked in every thread and the database client may have put a handler
// of its own on it, so the action is set back to the default and the signal let through on this
// thread before it is raised here.
void EndByDefaultAction(int number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, number);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(number);
}

}  // namespace

void BlockTerminationSignals() {
  const sigset_t set = TerminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignalWatcher::TerminationSignalWatcher(Handlers handlers)
    : handlers_(std::move(handlers)) {
  const sigset_t set = TerminationSet();
  signalFd_ = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (signalFd_ < 0 || stopFd_ < 0) return;
  thread_ = std::thread([this] { Watch(); });
}

TerminationSignalWatcher::~TerminationSignalWatcher() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  if (signalFd_ >= 0) ::close(signalFd_);
  if (stopFd_ >= 0) ::close(stopFd_);
}

void TerminationSignalWatcher::NoteStopBegun() {
  int none = 0;
  stops_.compare_exchange_strong(none, 1);
}

void TerminationSignalWatcher::Watch() {
  for (;;) {
    pollfd fds[] = {{signalFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;  // interrupted: wait again
    if (fds[1].revents != 0) return;
    signalfd_siginfo info{};
    while (::read(signalFd_, &info, sizeof info) == sizeof info) {
      Take(static_cast<int>(info.ssi_signo));
    }
  }
}

void TerminationSignalWatcher::Take(int signalNumber) {
  switch (stops_.fetch_add(1) + 1) {
    case 1:
      return CallHandler(handlers_.askForStop);
    case 2:
      return CallHandler(handlers_.endRunningJob);
    default:
      return EndByDefaultAction(signalNumber);
  }
}

void TerminationSignalWatcher::CallHandler(const std::function<void()>& handler) {
  try {
    if (handler) handler();
  } catch (...) {
    // An exception must not leave the thread; a further signal still ends the program.
  }
}

}  // namespace platform
