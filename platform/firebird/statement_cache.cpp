/*
 * Prepares statements on a Firebird connection and keeps the free ones for reuse.
 * PreparedStatement's constructor turns named parameters into "?" marks, allocates a handle,
 * prepares it with room for 32 columns, describes again when more are needed, checks the parameter
 * count and asks the statement's type. StatementCache hands a statement out by its exact text and
 * takes it back to the front of its list. A handle is tied to the connection generation it was
 * made in, so handles of a dropped connection are let go without a client call.
 */
#include "platform/firebird/statement_cache.h"

#include <algorithm>

#include "platform/firebird/firebird.h"
#include "platform/firebird/status.h"

namespace platform::db::fb {
namespace {

constexpr int kColumnRoom = 32;

}  // namespace

PreparedStatement::PreparedStatement(FirebirdDatabase& database, isc_tr_handle* transaction,
                                     std::string sql)
    : database_(database), generation_(database.Generation()), sql_(std::move(sql)) {
  PositionalSql positional = ToPositional(sql_);
  paramNames_ = std::move(positional.names);
  Status status;
  isc_dsql_allocate_statement(status.get(), database_.Handle(), &handle_);
  ThrowIfFailed(status);
  try {
    Prepare(transaction, positional.sql);
    ReadType();
  } catch (...) {
    Free();
    throw;
  }
}

PreparedStatement::~PreparedStatement() {
  Free();
}

bool PreparedStatement::Live() const {
  return generation_ == database_.Generation() && database_.Connected();
}

void PreparedStatement::Free() {
  if (handle_ != 0 && Live()) {
    Status ignored;
    isc_dsql_free_statement(ignored.get(), &handle_, DSQL_drop);
  }
  handle_ = 0;
}

void PreparedStatement::Prepare(isc_tr_handle* transaction, const std::string& positional) {
  const unsigned short dialect = database_.Dialect();
  Status status;
  columns_ = std::make_unique<Sqlda>(kColumnRoom);
  isc_dsql_prepare(status.get(), transaction, &handle_, 0, positional.c_str(), dialect,
                   columns_->get());
  ThrowIfFailed(status);
  if (columns_->Described() > columns_->Room()) {
    columns_ = std::make_unique<Sqlda>(columns_->Described());
    isc_dsql_describe(status.get(), &handle_, dialect, columns_->get());
    ThrowIfFailed(status);
  }
  columns_->AllocateColumns();

  const int count = static_cast<int>(paramNames_.size());
  // The descriptor gets room for at least one variable even when no parameter is named; the
  // described count must equal the names, so ":a" used twice gives two.
  params_ = std::make_unique<Sqlda>(std::max(count, 1));
  isc_dsql_describe_bind(status.get(), &handle_, dialect, params_->get());
  ThrowIfFailed(status);
  if (params_->Described() != count) {
    throw DbError("The statement has " + std::to_string(params_->Described()) +
                  " parameters but names " + std::to_string(count));
  }
}

void PreparedStatement::ReadType() {
  const char items[] = {isc_info_sql_stmt_type};
  char answer[16] = {};
  Status status;
  isc_dsql_sql_info(status.get(), &handle_, sizeof items, items, sizeof answer, answer);
  ThrowIfFailed(status);
  // The answer is the item byte, a two-byte little-endian length and the type value; when the item
  // is absent, both flags stay false.
  if (answer[0] != isc_info_sql_stmt_type) return;
  const short length = static_cast<short>(isc_vax_integer(answer + 1, 2));
  const long type = isc_vax_integer(answer + 3, length);
  select_ = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
  ddl_ = type == isc_info_sql_stmt_ddl;
}

std::unique_ptr<PreparedStatement> StatementCache::Take(const std::string& sql) {
  const auto it = std::find_if(statements_.begin(), statements_.end(),
                               [&](const auto& statement) { return statement->Sql() == sql; });
  if (it == statements_.end()) return nullptr;
  std::unique_ptr<PreparedStatement> statement = std::move(*it);
  statements_.erase(it);
  return statement;
}

void StatementCache::Keep(std::unique_ptr<PreparedStatement> statement) {
  statements_.push_front(std::move(statement));
  // Dropping the oldest entry destroys it, which frees its handle through the client.
  if (statements_.size() > bound_) statements_.pop_back();
}

void StatementCache::ForgetAll() {
  for (auto& statement : statements_) statement->Forget();
  statements_.clear();
}

}  // namespace platform::db::fb
