#pragma once

// The Firebird implementation of the database interface, over the ISC C API. Each class owns its
// client handle and frees it when destroyed. Handles of a connection that was dropped are never
// used again: every handle remembers the connection's generation that made it.

#include <ibase.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/firebird/database.h"
#include "platform/firebird/sqlda.h"

namespace platform::db::fb {

class FirebirdDatabase final : public Database {
 public:
  explicit FirebirdDatabase(ConnectionParams params) : params_(std::move(params)) {}
  ~FirebirdDatabase() override { Disconnect(); }
  FirebirdDatabase(const FirebirdDatabase&) = delete;
  FirebirdDatabase& operator=(const FirebirdDatabase&) = delete;

  const ConnectionParams& Params() const override { return params_; }
  void Connect() override;
  bool Connected() const override { return handle_ != 0; }
  bool TestConnected() override;
  void Disconnect() override;
  std::unique_ptr<Transaction> NewTransaction(
      TransactionMode mode = TransactionMode::kDefault) override;

  // The attachment handle; DbError when not connected.
  isc_db_handle* Handle();
  unsigned short Dialect() const { return dialect_; }
  // Raised each time the attachment is dropped, so older handles are known to be dead.
  std::uint64_t Generation() const { return generation_; }

 private:
  void ReadDialect();

  ConnectionParams params_;
  isc_db_handle handle_ = 0;
  unsigned short dialect_ = SQL_DIALECT_V6;
  std::uint64_t generation_ = 0;
};

class FirebirdTransaction final : public Transaction {
 public:
  FirebirdTransaction(FirebirdDatabase& database, TransactionMode mode)
      : database_(database), mode_(mode) {}
  ~FirebirdTransaction() override;
  FirebirdTransaction(const FirebirdTransaction&) = delete;
  FirebirdTransaction& operator=(const FirebirdTransaction&) = delete;

  bool Active() const override;
  // Committing or rolling back a transaction that is not active does nothing.
  void Commit() override;
  void Rollback() override;
  std::unique_ptr<DataSet> NewDataSet() override;

  // Starts the transaction when it is not active; its handle.
  isc_tr_handle* Started();
  FirebirdDatabase& Database() { return database_; }

 private:
  void End(bool commit);

  FirebirdDatabase& database_;
  TransactionMode mode_;
  isc_tr_handle handle_ = 0;
  std::uint64_t generation_ = 0;
};

// Prepares its statement at every open and frees it at close: a statement kept prepared would
// hold its tables in use, and the point-of-sale side could not drop or recreate them meanwhile.
class FirebirdDataSet final : public DataSet {
 public:
  explicit FirebirdDataSet(FirebirdTransaction& transaction) : transaction_(transaction) {}
  ~FirebirdDataSet() override { Close(); }
  FirebirdDataSet(const FirebirdDataSet&) = delete;
  FirebirdDataSet& operator=(const FirebirdDataSet&) = delete;

  void SetSql(const std::string& sql) override;
  const std::string& Sql() const override { return sql_; }
  void SetParam(const std::string& name, Value value) override;
  void Open() override;
  void ExecSql() override;
  std::int64_t RowsAffected() const override { return rowsAffected_; }
  bool IsOpen() const override { return open_; }
  bool Eof() const override { return !open_ || eof_; }
  void Next() override;
  Field FieldByName(const std::string& name) const override;
  void Close() override;

 private:
  // Prepares the statement and binds its parameters; the parameters' XSQLDA.
  std::unique_ptr<Sqlda> Prepare();
  void Fetch();
  std::string ReadBlob(const ISC_QUAD& id);
  bool IsSelect();
  std::int64_t ReadRowsAffected();

  FirebirdTransaction& transaction_;
  std::string sql_;
  std::vector<std::pair<std::string, Value>> params_;  // upper-cased names
  isc_stmt_handle statement_ = 0;
  std::uint64_t generation_ = 0;
  std::unique_ptr<Sqlda> columns_;
  std::vector<std::string> names_;
  std::vector<Value> row_;
  bool open_ = false;
  bool eof_ = true;
  std::int64_t rowsAffected_ = 0;
};

}  // namespace platform::db::fb
