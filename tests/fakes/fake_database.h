#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/firebird/database.h"

namespace fakes {

// One result row: column name (compared without regard to case) to value.
using Row = std::map<std::string, platform::db::Value>;
using BoundParams = std::vector<std::pair<std::string, platform::db::Value>>;

// A statement that a data set ran: its text and its parameters in the order they were set.
struct Statement {
  std::string sql;
  BoundParams params;
  bool query = false;  // Open (true) or ExecSql (false)
};

// The error code of a statement that FailSql makes fail (isc_dsql_error, a server's error).
inline constexpr long kFakeServerErrorCode = 335544569;

// A scripted database for unit tests. Connecting succeeds unless told to fail; every statement
// is recorded and answered by the first handler whose SQL fragment it contains (without regard to
// case): rows for Open, or a DbError. A statement no handler matches gives no rows; any statement
// fails with DbError while the fake is not connected. Everything the
// code under test does is also recorded, in order, in Events(): "connect", "connect failed",
// "test connected", "disconnect", "open <sql>", "exec <sql>", "commit", "rollback".
// Single-threaded; transactions and data sets must not outlive it.
class FakeDatabase : public platform::db::Database {
 public:
  explicit FakeDatabase(platform::db::ConnectionParams params = {});

  // Connect throws DbError(message) from now on, until SucceedConnect.
  void FailConnect(std::string message);
  void SucceedConnect();
  // Sets the connection state directly (as if a connect had happened or the server had died).
  void SetConnected(bool connected) { connected_ = connected; }
  // The answers of the next TestConnected calls, in order; afterwards it answers Connected().
  // A false answer drops the connection, as the real one does.
  void ScriptTestConnected(std::deque<bool> answers) { testAnswers_ = std::move(answers); }

  // Statements containing `fragment` return these rows (Open) or succeed (ExecSql).
  void OnSql(std::string fragment, std::vector<Row> rows = {});
  // Statements containing `fragment` fail with DbError(message), on Open and ExecSql.
  void FailSql(std::string fragment, std::string message);
  // ExecSql of statements containing `fragment` reports this many rows changed (1 when no
  // handler says otherwise).
  void OnExec(std::string fragment, std::int64_t rowsAffected);
  void ClearHandlers() { handlers_.clear(); }

  const std::vector<Statement>& Statements() const { return statements_; }
  const std::vector<std::string>& Events() const { return events_; }
  int Count(const std::string& event) const;
  void ClearRecords();

  // platform::db::Database
  const platform::db::ConnectionParams& Params() const override { return params_; }
  void Connect() override;
  bool Connected() const override { return connected_; }
  bool TestConnected() override;
  void Disconnect() override;
  // Records the mode of every transaction made, in order (TransactionModes()).
  std::unique_ptr<platform::db::Transaction> NewTransaction(
      platform::db::TransactionMode mode = platform::db::TransactionMode::kDefault) override;
  const std::vector<platform::db::TransactionMode>& TransactionModes() const {
    return transactionModes_;
  }

  // Used by the fake's data sets and transactions.
  std::vector<Row> Run(const std::string& sql, const BoundParams& params, bool query);
  // The rows that ExecSql of the statement reports changed.
  std::int64_t RowsAffectedBy(const std::string& sql) const;
  void Record(std::string event) { events_.push_back(std::move(event)); }

 private:
  struct Handler {
    std::string fragment;
    std::vector<Row> rows;
    std::optional<std::string> error;
    std::optional<std::int64_t> rowsAffected;
  };

  // The first handler whose fragment the statement contains (without regard to case).
  const Handler* HandlerFor(const std::string& sql) const;

  platform::db::ConnectionParams params_;
  bool connected_ = false;
  std::optional<std::string> connectError_;
  std::deque<bool> testAnswers_;
  std::vector<Handler> handlers_;
  std::vector<Statement> statements_;
  std::vector<std::string> events_;
  std::vector<platform::db::TransactionMode> transactionModes_;
};

}  // namespace fakes
