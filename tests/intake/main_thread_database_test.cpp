/*
 * Checks that MainThreadDatabase hands every call on a connection, its transactions and its data
 * sets over to the main thread. Results, exceptions and the order of events must arrive as if the
 * calls were direct. WorkerMainThread stands in for the main thread with one worker that takes
 * queued work in order. Run blocks the caller until its work is done and rethrows what it threw;
 * Post only queues. The accessor given to MainThreadDatabase counts any call made off the worker.
 */
#include "platform/firebird/main_thread_database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "tests/fakes/fake_database.h"

namespace platform::db {
namespace {

using ::testing::ElementsAre;

// A main thread of its own that carries out handed-over work in order and notes whether any work
// reached the wrapped connection from another thread.
class WorkerMainThread final : public MainThread {
 public:
  // The worker is declared last, so the mutex, condition and queue exist before Serve starts.
  WorkerMainThread() : worker_([this] { Serve(); }) {}
  ~WorkerMainThread() override {
    {
      const std::lock_guard lock(mutex_);
      // Serve returns only once the queue is empty, so work queued before destruction still runs
      // before the join.
      ending_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }

  void Run(const std::function<void()>& work) override {
    // `error` and `done` live on the caller's stack. The queued lambda may refer to them because
    // Run does not return until `done` is set.
    std::exception_ptr error;
    bool done = false;
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back([&] {
        try {
          work();
        } catch (...) {
          error = std::current_exception();
        }
        done = true;
      });
    }
    wake_.notify_all();
    std::unique_lock lock(mutex_);
    // Serve notifies after each item while holding the lock, which wakes this wait to recheck
    // `done`.
    wake_.wait(lock, [&] { return done; });
    if (error) std::rethrow_exception(error);
  }

  void Post(std::function<void()> work) override {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
    }
    wake_.notify_all();
  }

  bool OnMain() const { return std::this_thread::get_id() == worker_.get_id(); }

 private:
  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
      // It is reached either through new work or through `ending_`; an empty queue here can only
      // mean ending.
      if (queue_.empty()) return;
      auto work = std::move(queue_.front());
      queue_.pop_front();
      // The lock is released while work runs, so other threads can queue more work meanwhile.
      lock.unlock();
      work();
      lock.lock();
      wake_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool ending_ = false;
  std::thread worker_;
};

TEST(MainThreadDatabase, CarriesEveryCallOverToTheMainThreadWithResultsAndErrors) {
  WorkerMainThread mainThread;
  fakes::FakeDatabase pos1({"host:/pos.fdb", {"lc_ctype=WIN1250"}});
  // A select yields one row with ORDERS_ID 5; any delete throws "lock conflict".
  pos1.OnSql("select", {{{"ORDERS_ID", std::int64_t{5}}}});
  pos1.FailSql("delete", "lock conflict");
  int callsOffMain = 0;
  MainThreadDatabase database(mainThread, [&]() -> Database& {
    if (!mainThread.OnMain()) ++callsOffMain;
    return pos1;
  });

  EXPECT_EQ(database.Params().databaseName, "host:/pos.fdb");
  database.Connect();
  EXPECT_TRUE(database.Connected());
  {
    auto transaction = database.NewTransaction();
    auto dataSet = transaction->NewDataSet();
    dataSet->SetSql("select orders_id from paragony where port = :port");
    dataSet->SetParam("port", std::int64_t{1});
    dataSet->Open();
    EXPECT_EQ(dataSet->Sql(), "select orders_id from paragony where port = :port");
    EXPECT_FALSE(dataSet->Eof());
    // The field is asked for in lower case while the fake row names it ORDERS_ID.
    EXPECT_EQ(dataSet->FieldByName("orders_id").AsInteger(), 5);
    dataSet->Next();
    EXPECT_TRUE(dataSet->Eof());
    dataSet->SetSql("delete from paragony");
    // The failure from the worker reaches this thread as DbError and leaves the transaction
    // active.
    EXPECT_THROW(dataSet->ExecSql(), DbError);
    EXPECT_TRUE(transaction->Active());
    transaction->Rollback();
  }
  // Together with the earlier NewTransaction(), this shows that a call with no mode reaches the
  // fake as kDefault.
  database.NewTransaction(TransactionMode::kReadOnly);
  EXPECT_THAT(pos1.TransactionModes(),
              ElementsAre(TransactionMode::kDefault, TransactionMode::kReadOnly));
  EXPECT_TRUE(database.TestConnected());
  database.Disconnect();
  EXPECT_EQ(callsOffMain, 0);
  // SetSql, SetParam, Eof, Next and Params leave no event, so only the six calls that reach the
  // connection are listed.
  EXPECT_THAT(pos1.Events(),
              ElementsAre("connect", "open select orders_id from paragony where port = :port",
                          "exec delete from paragony", "rollback", "test connected", "disconnect"));
}

}  // namespace
}  // namespace platform::db
