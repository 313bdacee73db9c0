/*
 * Runs the scripted database through two hidden classes. A transaction hands out data sets that
 * share its active flag and a reference to the database. Each data set passes its statement to
 * FakeDatabase::Run, which records it and answers from the first matching handler. Open copies
 * that handler's rows for Next to walk through, while ExecSql asks RowsAffectedBy for a count. Any
 * statement a data set runs marks its transaction active, and Commit or Rollback clears the flag.
 */
#include "tests/fakes/fake_database.h"

#include <algorithm>

#include "platform/text/cp1250.h"

namespace fakes {
namespace {

using platform::db::DbError;
using platform::db::Field;
using platform::db::Value;

class FakeDataSet : public platform::db::DataSet {
 public:
  FakeDataSet(FakeDatabase& db, bool& transactionActive) : db_(db), active_(transactionActive) {}
  // Closes the previous result and drops the bound parameters, so parameters must be set after the
  // text.
  void SetSql(const std::string& sql) override {
    Close();
    params_.clear();
    sql_ = sql;
  }
  const std::string& Sql() const override { return sql_; }
  void SetParam(const std::string& name, Value value) override {
    params_.emplace_back(name, std::move(value));
  }
  void Open() override {
    Close();
    active_ = true;
    // active_ is set before Run, so a statement that throws still leaves the transaction active;
    // current_ is already back at 0 from Close.
    rows_ = db_.Run(sql_, params_, true);
    open_ = true;
  }
  void ExecSql() override {
    Close();
    active_ = true;
    // Reset first so that a throwing Run leaves 0 and not the previous count.
    rowsAffected_ = 0;
    db_.Run(sql_, params_, false);
    // Looks the handler up a second time; with no handler, or one without a count, it reports 1.
    rowsAffected_ = db_.RowsAffectedBy(sql_);
  }
  std::int64_t RowsAffected() const override { return rowsAffected_; }
  bool IsOpen() const override { return open_; }
  // A closed set counts as at its end, so Next on it does nothing.
  bool Eof() const override { return !open_ || current_ >= rows_.size(); }
  void Next() override {
    if (!Eof()) ++current_;
  }
  Field FieldByName(const std::string& name) const override {
    if (!open_) throw DbError("Dataset is not open");
    if (Eof()) throw DbError("Dataset has no current row (field '" + name + "')");
    // Row is a std::map keyed by exact case, so "ID" and "id" can both be present; map order puts
    // "ID" first, and the first match wins. The field takes the upper-cased name: column "Name"
    // asked for as "name" gives "NAME".
    for (const auto& [column, value] : rows_[current_]) {
      if (platform::UpperAscii(column) == platform::UpperAscii(name))
        return Field(platform::UpperAscii(column), value);
    }
    throw DbError("Field '" + name + "' not found");
  }
  void Close() override {
    open_ = false;
    rows_.clear();
    current_ = 0;
  }

 private:
  FakeDatabase& db_;
  // Refers to the owning transaction's flag, which must outlive this data set.
  bool& active_;
  std::string sql_;
  BoundParams params_;
  std::vector<Row> rows_;
  size_t current_ = 0;
  bool open_ = false;
  std::int64_t rowsAffected_ = 0;
};

class FakeTransaction : public platform::db::Transaction {
 public:
  explicit FakeTransaction(FakeDatabase& db) : db_(db) {}
  bool Active() const override { return active_; }
  void Commit() override {
    db_.Record("commit");
    active_ = false;
  }
  void Rollback() override {
    db_.Record("rollback");
    active_ = false;
  }
  std::unique_ptr<platform::db::DataSet> NewDataSet() override {
    return std::make_unique<FakeDataSet>(db_, active_);
  }

 private:
  FakeDatabase& db_;
  bool active_ = false;
};

}  // namespace

FakeDatabase::FakeDatabase(platform::db::ConnectionParams params) : params_(std::move(params)) {}

void FakeDatabase::FailConnect(std::string message) {
  connectError_ = std::move(message);
}
void FakeDatabase::SucceedConnect() {
  connectError_.reset();
}

void FakeDatabase::OnSql(std::string fragment, std::vector<Row> rows) {
  handlers_.push_back({std::move(fragment), std::move(rows), std::nullopt, std::nullopt});
}

void FakeDatabase::FailSql(std::string fragment, std::string message) {
  handlers_.push_back({std::move(fragment), {}, std::move(message), std::nullopt});
}

void FakeDatabase::OnExec(std::string fragment, std::int64_t rowsAffected) {
  handlers_.push_back({std::move(fragment), {}, std::nullopt, rowsAffected});
}

// Both sides are upper-cased, so "select" matches "SELECT ...". An empty fragment matches every
// statement, and a broad fragment added earlier hides a narrower one added later.
const FakeDatabase::Handler* FakeDatabase::HandlerFor(const std::string& sql) const {
  const std::string text = platform::UpperAscii(sql);
  for (const Handler& handler : handlers_) {
    if (text.find(platform::UpperAscii(handler.fragment)) != std::string::npos) return &handler;
  }
  return nullptr;
}

std::int64_t FakeDatabase::RowsAffectedBy(const std::string& sql) const {
  const Handler* handler = HandlerFor(sql);
  // A handler from OnSql or FailSql has no count, so 1.
  return handler && handler->rowsAffected ? *handler->rowsAffected : 1;
}

int FakeDatabase::Count(const std::string& event) const {
  return static_cast<int>(std::count(events_.begin(), events_.end(), event));
}

void FakeDatabase::ClearRecords() {
  statements_.clear();
  events_.clear();
  transactionModes_.clear();
}

void FakeDatabase::Connect() {
  // Once connected, Connect records nothing, even if FailConnect was called afterwards.
  if (connected_) return;
  if (connectError_) {
    Record("connect failed");
    throw DbError(*connectError_);
  }
  Record("connect");
  connected_ = true;
}

bool FakeDatabase::TestConnected() {
  Record("test connected");
  // Each call uses up one scripted answer; false also drops the connection, while true leaves
  // connected_ as it was.
  if (!testAnswers_.empty()) {
    const bool answer = testAnswers_.front();
    testAnswers_.pop_front();
    if (!answer) connected_ = false;
    return answer;
  }
  return connected_;
}

void FakeDatabase::Disconnect() {
  Record("disconnect");
  connected_ = false;
}

std::unique_ptr<platform::db::Transaction> FakeDatabase::NewTransaction(
    platform::db::TransactionMode mode) {
  transactionModes_.push_back(mode);
  // The transaction keeps a reference to this database.
  return std::make_unique<FakeTransaction>(*this);
}

std::vector<Row> FakeDatabase::Run(const std::string& sql, const BoundParams& params, bool query) {
  // Recorded before the connection check, so a statement run while disconnected still shows up in
  // Statements and Events.
  statements_.push_back({sql, params, query});
  Record((query ? "open " : "exec ") + sql);
  if (!connected_) throw DbError("Database is not connected");
  const Handler* handler = HandlerFor(sql);
  // No match gives no rows for Open and ExecSql alike; a FailSql handler throws for both.
  if (!handler) return {};
  // A failing statement carries a server error code, as the real client's errors do.
  if (handler->error) throw DbError(*handler->error, kFakeServerErrorCode);
  return handler->rows;
}

}  // namespace fakes
