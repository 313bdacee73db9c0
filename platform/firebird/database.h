#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace platform::db {

// A failure reported by the database client or server, or a failed conversion of a field.
// The message is the client's error text (Windows-1250, as the connection's character set).
class DbError : public std::runtime_error {
 public:
  explicit DbError(const std::string& message, long gdscode = 0)
      : std::runtime_error(message), gdscode_(gdscode) {}
  long Gdscode() const { return gdscode_; }

 private:
  long gdscode_;
};

// A calendar date with its time of day, as the database stores it (no time zone).
struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};

struct Null {
  bool operator==(const Null&) const = default;
};

// A parameter value bound to a statement, or a field value read back. Texts are Windows-1250.
using Value = std::variant<Null, std::int64_t, double, std::string, DateTime>;

// One field of the current row of an open query. Conversions follow the rules of the database
// components of the point-of-sale system: a number converts to text and back, a text that is no
// number fails with DbError ("'%s' is not a valid integer value" and the like), and reading a Null
// as a number, text or date fails with DbError too: callers test IsNull first where Null is
// allowed.
class Field {
 public:
  Field(std::string name, Value value) : name_(std::move(name)), value_(std::move(value)) {}
  const std::string& Name() const { return name_; }
  const Value& Raw() const { return value_; }
  bool IsNull() const { return std::holds_alternative<Null>(value_); }
  std::int32_t AsInteger() const;
  double AsFloat() const;
  std::string AsString() const;
  DateTime AsDateTime() const;

 private:
  std::string name_;
  Value value_;
};

// A statement with named parameters (":name" in the text), bound as values, never pasted into the
// text. Runs in the transaction it was made by and must not outlive it. Not thread-safe: one
// thread at a time.
class DataSet {
 public:
  virtual ~DataSet() = default;
  // Closes an open query, forgets the parameters and sets the statement text.
  virtual void SetSql(const std::string& sql) = 0;
  virtual const std::string& Sql() const = 0;
  // Binds a value to every occurrence of ":name" (name compared without regard to case).
  virtual void SetParam(const std::string& name, Value value) = 0;
  // Runs a select; the first row, if any, becomes current. Starts the transaction when needed.
  virtual void Open() = 0;
  // Runs a statement without a result set (insert, update, delete). Starts the transaction when
  // needed.
  virtual void ExecSql() = 0;
  // How many rows the last ExecSql inserted, updated or deleted; 0 before any.
  virtual std::int64_t RowsAffected() const = 0;
  virtual bool IsOpen() const = 0;
  virtual bool Eof() const = 0;
  virtual void Next() = 0;
  // The field of the current row; the name is compared without regard to case. DbError when the
  // query is not open, at its end, or has no such column.
  virtual Field FieldByName(const std::string& name) const = 0;
  virtual void Close() = 0;
};

// A database transaction. It starts on first use by a data set, and again after a commit or a
// rollback. Destroying an active transaction rolls it back. Must not outlive its database.
class Transaction {
 public:
  virtual ~Transaction() = default;
  virtual bool Active() const = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual std::unique_ptr<DataSet> NewDataSet() = 0;
};

// What a connection is made with: the database name ("host:path", ":path" for the embedded
// engine) and parameter lines "lc_ctype=...", "user_name=...", "password=...". Never logged.
struct ConnectionParams {
  std::string databaseName;
  std::vector<std::string> params;
};

// How a transaction runs. kDefault gives no parameter block: the server's defaults (concurrency,
// read-write, wait), as the database components of the point-of-sale system use. kReadOnly reads
// committed data (record version, wait) and refuses every change with the server's error; it
// starts and ends cheaper on the server. kBoundedWait is kDefault with a limit on how long a
// statement waits for a row that another transaction holds (kLockTimeoutSeconds): then it fails
// with the server's lock conflict error instead of waiting as long as the other side keeps it.
enum class TransactionMode { kDefault, kReadOnly, kBoundedWait };
inline constexpr int kLockTimeoutSeconds = 5;

// One connection to a database. Connecting never asks the user anything. Statements run in the
// dialect of the database (read when connecting). Not thread-safe: the owner's thread only.
class Database {
 public:
  virtual ~Database() = default;
  virtual const ConnectionParams& Params() const = 0;
  // Attaches; DbError with the client's message when that fails. Does nothing when connected.
  virtual void Connect() = 0;
  virtual bool Connected() const = 0;
  // Asks the server for database information: true when it answers. When it does not, the dead
  // connection is dropped (Connected() turns false) and the result is false.
  virtual bool TestConnected() = 0;
  virtual void Disconnect() = 0;
  virtual std::unique_ptr<Transaction> NewTransaction(
      TransactionMode mode = TransactionMode::kDefault) = 0;
};

// A connection made by the Firebird client library (libfbclient); not yet connected.
std::unique_ptr<Database> NewFirebirdDatabase(ConnectionParams params);

}  // namespace platform::db
