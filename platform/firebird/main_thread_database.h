#pragma once

#include <functional>
#include <memory>

#include "platform/desktop/main_thread.h"
#include "platform/firebird/database.h"

namespace platform::db {

// A database that belongs to the main thread, made usable from other threads: every call on the
// connection, and on the transactions and data sets made from it, is carried out on the main
// thread through MainThread::Run (their destruction too), so the wrapped connection is only ever
// touched there. `target` names the wrapped connection and is asked anew, on the main thread, at
// every connection call (the main connection may be made after this object). Errors pass to the
// caller as the wrapped objects throw them.
// Thread-safety: each object may be used by one thread at a time, any thread; the main thread
// serialises the work. Keeps references to the main thread and the target, which must outlive it
// and everything made from it.
class MainThreadDatabase final : public Database {
 public:
  MainThreadDatabase(MainThread& mainThread, std::function<Database&()> target)
      : mainThread_(mainThread), target_(std::move(target)) {}

  const ConnectionParams& Params() const override;
  void Connect() override;
  bool Connected() const override;
  bool TestConnected() override;
  void Disconnect() override;
  std::unique_ptr<Transaction> NewTransaction(
      TransactionMode mode = TransactionMode::kDefault) override;

 private:
  MainThread& mainThread_;
  std::function<Database&()> target_;
};

}  // namespace platform::db
