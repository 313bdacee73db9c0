#include "platform/desktop/termination_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace platform {
namespace {

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void BlockTerminationSignals() {
  const sigset_t set = TerminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignalWatcher::TerminationSignalWatcher(std::function<void()> onSignal) {
  const sigset_t set = TerminationSet();
  fd_ = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                   [this, onSignal = std::move(onSignal)] {
                     signalfd_siginfo info{};
                     while (::read(fd_, &info, sizeof info) == sizeof info) {
                     }
                     onSignal();
                   });
}

TerminationSignalWatcher::~TerminationSignalWatcher() {
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
