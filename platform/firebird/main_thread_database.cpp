/*
 * Wraps a database, its transactions and their data sets so that every call is carried out on the
 * main thread through MainThread::Run. Each wrapper forwards its calls through OnMain, which reads
 * a result right after Run returns, so it relies on Run having finished the work by then.
 * Transactions and data sets made through the wrappers come back wrapped as well, and each wrapper
 * destroys its inner object on the main thread. Lambdas capture arguments by reference, which is
 * only valid while the calling thread waits inside Run.
 */
#include "platform/firebird/main_thread_database.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace platform::db {
namespace {

// Carries out the work on the main thread and hands its result back.
template <typename Work>
auto OnMain(MainThread& mainThread, Work&& work) {
  using Result = std::invoke_result_t<Work&>;
  if constexpr (std::is_void_v<Result>) {
    mainThread.Run(work);
  } else {
    // std::optional holds the result because a type like Field has no default constructor and
    // cannot be made before the work runs.
    std::optional<Result> result;
    mainThread.Run([&] { result.emplace(work()); });
    // Exceptions thrown by the work inside Run are not caught here.
    return std::move(*result);
  }
}

// Destroys a wrapped object on the main thread; a failure there cannot be reported any more.
template <typename Object>
void ReleaseOnMain(MainThread& mainThread, std::unique_ptr<Object>& object) noexcept {
  // Exceptions are swallowed because this runs from noexcept destructors.
  try {
    mainThread.Run([&] { object.reset(); });
  } catch (...) {
  }
}

class MainThreadDataSet final : public DataSet {
 public:
  MainThreadDataSet(MainThread& mainThread, std::unique_ptr<DataSet> inner)
      : mainThread_(mainThread), inner_(std::move(inner)) {}
  ~MainThreadDataSet() override { ReleaseOnMain(mainThread_, inner_); }
  MainThreadDataSet(const MainThreadDataSet&) = delete;
  MainThreadDataSet& operator=(const MainThreadDataSet&) = delete;

  void SetSql(const std::string& sql) override {
    OnMain(mainThread_, [&] { inner_->SetSql(sql); });
  }
  const std::string& Sql() const override {
    // The address of the inner string is passed back, so the returned reference lives as long as
    // inner_ does.
    return *OnMain(mainThread_, [&] { return &inner_->Sql(); });
  }
  void SetParam(const std::string& name, Value value) override {
    // The value is moved on the main thread from the caller's parameter, which stays alive while
    // the caller waits.
    OnMain(mainThread_, [&] { inner_->SetParam(name, std::move(value)); });
  }
  void Open() override {
    OnMain(mainThread_, [&] { inner_->Open(); });
  }
  void ExecSql() override {
    OnMain(mainThread_, [&] { inner_->ExecSql(); });
  }
  std::int64_t RowsAffected() const override {
    return OnMain(mainThread_, [&] { return inner_->RowsAffected(); });
  }
  bool IsOpen() const override {
    return OnMain(mainThread_, [&] { return inner_->IsOpen(); });
  }
  bool Eof() const override {
    return OnMain(mainThread_, [&] { return inner_->Eof(); });
  }
  void Next() override {
    OnMain(mainThread_, [&] { inner_->Next(); });
  }
  Field FieldByName(const std::string& name) const override {
    return OnMain(mainThread_, [&] { return inner_->FieldByName(name); });
  }
  void Close() override {
    OnMain(mainThread_, [&] { inner_->Close(); });
  }

 private:
  MainThread& mainThread_;
  std::unique_ptr<DataSet> inner_;
};

class MainThreadTransaction final : public Transaction {
 public:
  MainThreadTransaction(MainThread& mainThread, std::unique_ptr<Transaction> inner)
      : mainThread_(mainThread), inner_(std::move(inner)) {}
  ~MainThreadTransaction() override { ReleaseOnMain(mainThread_, inner_); }
  MainThreadTransaction(const MainThreadTransaction&) = delete;
  MainThreadTransaction& operator=(const MainThreadTransaction&) = delete;

  bool Active() const override {
    return OnMain(mainThread_, [&] { return inner_->Active(); });
  }
  void Commit() override {
    OnMain(mainThread_, [&] { inner_->Commit(); });
  }
  void Rollback() override {
    OnMain(mainThread_, [&] { inner_->Rollback(); });
  }
  std::unique_ptr<DataSet> NewDataSet() override {
    // The inner data set is made on the main thread; only the wrapper around it is built on the
    // calling thread.
    auto inner = OnMain(mainThread_, [&] { return inner_->NewDataSet(); });
    return std::make_unique<MainThreadDataSet>(mainThread_, std::move(inner));
  }

 private:
  MainThread& mainThread_;
  std::unique_ptr<Transaction> inner_;
};

}  // namespace

const ConnectionParams& MainThreadDatabase::Params() const {
  // As with Sql(), a pointer is returned so the reference survives leaving the lambda.
  return *OnMain(mainThread_, [&] { return &target_().Params(); });
}

void MainThreadDatabase::Connect() {
  OnMain(mainThread_, [&] { target_().Connect(); });
}

bool MainThreadDatabase::Connected() const {
  return OnMain(mainThread_, [&] { return target_().Connected(); });
}

bool MainThreadDatabase::TestConnected() {
  return OnMain(mainThread_, [&] { return target_().TestConnected(); });
}

void MainThreadDatabase::Disconnect() {
  OnMain(mainThread_, [&] { target_().Disconnect(); });
}

std::unique_ptr<Transaction> MainThreadDatabase::NewTransaction(TransactionMode mode) {
  // The wrapper shares mainThread_, so the transaction's calls and its destruction also go through
  // the main thread.
  auto inner = OnMain(mainThread_, [&] { return target_().NewTransaction(mode); });
  return std::make_unique<MainThreadTransaction>(mainThread_, std::move(inner));
}

}  // namespace platform::db
