#pragma once

// Prepared statements kept per connection, so that a statement run again (the poll's select
// at every tick) skips the server's prepare.

#include <ibase.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "platform/firebird/named_params.h"
#include "platform/firebird/sqlda.h"

namespace platform::db::fb {

class FirebirdDatabase;

// A statement allocated and prepared on one connection, with the descriptions of its columns and
// of its parameters. Owned by one data set while it runs, or by its connection's cache. Frees its
// handle when destroyed, but only while the connection that made it is attached: the handles of a
// dropped connection are never used. Not thread-safe.
class PreparedStatement {
 public:
  // Allocates and prepares the statement (":name" parameters) in the transaction; DbError from
  // the server, with nothing left allocated.
  PreparedStatement(FirebirdDatabase& database, isc_tr_handle* transaction, std::string sql);
  ~PreparedStatement();
  PreparedStatement(const PreparedStatement&) = delete;
  PreparedStatement& operator=(const PreparedStatement&) = delete;

  // The statement text as the caller gave it, with its named parameters.
  const std::string& Sql() const { return sql_; }
  // The parameter name of each "?" in order.
  const std::vector<std::string>& ParamNames() const { return paramNames_; }
  isc_stmt_handle* Handle() { return &handle_; }
  Sqlda& Columns() { return *columns_; }
  // A fresh copy of the parameters' description, for values to be bound to.
  std::unique_ptr<Sqlda> NewParams() const { return params_->DescriptionCopy(); }
  bool IsSelect() const { return select_; }
  bool IsDdl() const { return ddl_; }
  // Whether the connection that made it is still attached.
  bool Live() const;
  // Lets the handle go without a call to the client (its connection is gone).
  void Forget() { handle_ = 0; }

 private:
  void Prepare(isc_tr_handle* transaction, const std::string& positional);
  void ReadType();
  void Free();

  FirebirdDatabase& database_;
  std::uint64_t generation_;
  std::string sql_;
  std::vector<std::string> paramNames_;
  isc_stmt_handle handle_ = 0;
  std::unique_ptr<Sqlda> columns_;
  std::unique_ptr<Sqlda> params_;
  bool select_ = false;
  bool ddl_ = false;
};

// The free prepared statements of one connection, most recently used first, at most `bound`:
// the least recently used one is freed beyond that. A statement taken out belongs to its taker
// alone until it is kept again, so two users of the same text get two statements. A kept
// statement holds the tables it names in use on the server, as an open one does: a "drop table"
// of one of them by another connection waits (or fails at once, without wait) until this
// connection frees it, and it keeps the column list of its prepare ("select *" does not see a
// column added later). Not thread-safe: the connection's thread only.
class StatementCache {
 public:
  static constexpr std::size_t kBound = 64;
  explicit StatementCache(std::size_t bound = kBound) : bound_(bound) {}

  // A free statement prepared from this text, or null.
  std::unique_ptr<PreparedStatement> Take(const std::string& sql);
  void Keep(std::unique_ptr<PreparedStatement> statement);
  // Frees every cached statement through the client (the connection is alive).
  void FreeAll() { statements_.clear(); }
  // Lets every cached statement go without a call to the client (the connection is dead).
  void ForgetAll();
  std::size_t Size() const { return statements_.size(); }

 private:
  std::size_t bound_;
  std::list<std::unique_ptr<PreparedStatement>> statements_;
};

}  // namespace platform::db::fb
