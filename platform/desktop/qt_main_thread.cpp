#include "platform/desktop/qt_main_thread.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <exception>
#include <future>

namespace platform {
namespace {

bool OnMainThread() {
  return QThread::currentThread() == QCoreApplication::instance()->thread();
}

void CarryOutPostedWork() {
  QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

}  // namespace

void QtMainThread::Run(const std::function<void()>& work) {
  if (OnMainThread()) {
    work();
    return;
  }
  std::exception_ptr error;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&work, &error] {
        try {
          work();
        } catch (...) {
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error) std::rethrow_exception(error);
}

void QtMainThread::Post(std::function<void()> work) {
  const auto carryOut = [work = std::move(work)] {
    try {
      work();
    } catch (...) {
      // Posted work has nobody to pass its error to; the event loop must go on.
    }
  };
  if (OnMainThread()) {
    carryOut();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), carryOut, Qt::QueuedConnection);
}

void QtMainThread::RunServing(const std::function<void()>& blocking) {
  auto done = std::async(std::launch::async, blocking);
  // Posted work is carried out between short waits; the wait ends as soon as the work is done.
  while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    CarryOutPostedWork();
  }
  CarryOutPostedWork();
  done.get();
}

}  // namespace platform
