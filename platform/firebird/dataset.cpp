/*
 * Runs one SQL statement through Firebird DSQL for a data set bound to a transaction. Each Open or
 * ExecSql goes through Prepare, which frees any previous statement, rewrites ":name" markers to
 * positional ones, prepares and describes the columns, and binds the stored parameter values in
 * marker order. Open then either runs a cursor and fetches rows one at a time, or runs a statement
 * without a cursor that returns at most its one output row. Each fetched row becomes a vector of
 * Values parallel to names_, with blobs read in full as text. Close frees the statement only when
 * the attachment that made it is still the current one.
 */
#include <algorithm>
#include <string_view>

#include "platform/firebird/firebird.h"
#include "platform/firebird/info_answer.h"
#include "platform/firebird/named_params.h"
#include "platform/firebird/record_counts.h"
#include "platform/firebird/status.h"
#include "platform/text/cp1250.h"

namespace platform::db::fb {
namespace {

// This is the first guess at the number of output columns. A statement with more columns is
// described again with exactly as many: for 40 columns, prepare reports 40 > 32, so a 40-slot area
// is made and described.
constexpr int kColumnRoom = 32;

}  // namespace

void FirebirdDataSet::SetSql(const std::string& sql) {
  Close();
  params_.clear();
  sql_ = sql;
}

void FirebirdDataSet::SetParam(const std::string& name, Value value) {
  // Names are stored upper-cased, so ":Id" and ":ID" are one parameter, and setting it again
  // replaces the earlier value.
  const std::string key = UpperAscii(name);
  auto it =
      std::find_if(params_.begin(), params_.end(), [&](const auto& p) { return p.first == key; });
  if (it != params_.end()) {
    it->second = std::move(value);
  } else {
    params_.emplace_back(key, std::move(value));
  }
}

std::unique_ptr<Sqlda> FirebirdDataSet::Prepare() {
  Close();
  const PositionalSql positional = ToPositional(sql_);
  // The transaction is started before allocating, because prepare needs its handle.
  isc_tr_handle* transaction = transaction_.Started();
  FirebirdDatabase& database = transaction_.Database();
  Status status;
  isc_dsql_allocate_statement(status.get(), database.Handle(), &statement_);
  ThrowIfFailed(status);
  // The generation is remembered so that Close can later tell whether statement_ still belongs to
  // a live attachment.
  generation_ = database.Generation();

  columns_ = std::make_unique<Sqlda>(kColumnRoom);
  isc_dsql_prepare(status.get(), transaction, &statement_, 0, positional.sql.c_str(),
                   database.Dialect(), columns_->get());
  ThrowIfFailed(status);
  if (columns_->Described() > columns_->Room()) {
    columns_ = std::make_unique<Sqlda>(columns_->Described());
    isc_dsql_describe(status.get(), &statement_, database.Dialect(), columns_->get());
    ThrowIfFailed(status);
  }
  columns_->AllocateColumns();

  const int count = static_cast<int>(positional.names.size());
  // At least one slot is allocated even for a statement without parameters, so the bind
  // description always has an area to write into.
  auto params = std::make_unique<Sqlda>(std::max(count, 1));
  isc_dsql_describe_bind(status.get(), &statement_, database.Dialect(), params->get());
  ThrowIfFailed(status);
  // The server's count of parameter markers must match the names that the rewrite found; otherwise
  // the values could not be bound by position.
  if (params->Described() != count) {
    throw DbError("The statement has " + std::to_string(params->Described()) +
                  " parameters but names " + std::to_string(count));
  }
  for (int i = 0; i < count; ++i) {
    const std::string& name = positional.names[i];
    auto it = std::find_if(params_.begin(), params_.end(),
                           [&](const auto& p) { return p.first == name; });
    // Every named marker needs a value. Values set for names that the statement does not use are
    // ignored.
    if (it == params_.end()) throw DbError("Parameter '" + name + "' has no value");
    params->Bind(i, it->second);
  }
  return params;
}

bool FirebirdDataSet::IsSelect() {
  const char items[] = {isc_info_sql_stmt_type};
  char answer[16] = {};
  Status status;
  isc_dsql_sql_info(status.get(), &statement_, sizeof items, items, sizeof answer, answer);
  ThrowIfFailed(status);
  const auto type = InfoInteger(std::string_view(answer, sizeof answer), isc_info_sql_stmt_type);
  // A select for update also runs through a cursor.
  return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

void FirebirdDataSet::Open() {
  auto params = Prepare();
  FirebirdDatabase& database = transaction_.Database();
  Status status;
  // With no parameters, no input area is passed.
  XSQLDA* in = params->Described() > 0 ? params->get() : nullptr;
  if (IsSelect()) {
    isc_dsql_execute(status.get(), transaction_.Started(), &statement_, database.Dialect(), in);
    ThrowIfFailed(status);
    names_.clear();
    for (int i = 0; i < columns_->Described(); ++i) names_.push_back(columns_->ColumnName(i));
    open_ = true;
    eof_ = false;
    // Fetches the first row right away; on an empty result Fetch sets eof_, so Eof() is true at
    // once.
    Fetch();
  } else {
    // A statement with no cursor (execute procedure, insert ... returning) gives one row.
    XSQLDA* out = columns_->Described() > 0 ? columns_->get() : nullptr;
    isc_dsql_execute2(status.get(), transaction_.Started(), &statement_, database.Dialect(), in,
                      out);
    ThrowIfFailed(status);
    names_.clear();
    row_.clear();
    for (int i = 0; i < columns_->Described(); ++i) {
      names_.push_back(columns_->ColumnName(i));
      row_.push_back(columns_->Read(i, [this](const ISC_QUAD& id) { return ReadBlob(id); }));
    }
    open_ = true;
    // When there are no output columns there is no current row, so FieldByName reports that there
    // is none.
    eof_ = out == nullptr;
  }
}

void FirebirdDataSet::ExecSql() {
  // Cleared first, so that a failed prepare or execute leaves 0 rather than the previous count.
  rowsAffected_ = 0;
  auto params = Prepare();
  Status status;
  XSQLDA* in = params->Described() > 0 ? params->get() : nullptr;
  // A select gets no output area here, and its rows are never fetched.
  XSQLDA* out = columns_->Described() > 0 && !IsSelect() ? columns_->get() : nullptr;
  isc_dsql_execute2(status.get(), transaction_.Started(), &statement_,
                    transaction_.Database().Dialect(), in, out);
  ThrowIfFailed(status);
  rowsAffected_ = ReadRowsAffected();
}

// The statement's record counts: isc_info_sql_records, its length, then items of a tag, a
// two-byte length and the count. Each length is checked against the answer received.
std::int64_t FirebirdDataSet::ReadRowsAffected() {
  const char items[] = {isc_info_sql_records};
  char answer[64] = {};
  Status status;
  isc_dsql_sql_info(status.get(), &statement_, sizeof items, items, sizeof answer, answer);
  ThrowIfFailed(status);
  return CountChangedRecords(answer, sizeof answer);
}

void FirebirdDataSet::Fetch() {
  Status status;
  const ISC_STATUS result =
      isc_dsql_fetch(status.get(), &statement_, transaction_.Database().Dialect(), columns_->get());
  // isc_dsql_fetch returns 100 at the end of the cursor. This is checked before ThrowIfFailed, so
  // the end is not treated as an error.
  if (result == 100) {
    eof_ = true;
    row_.clear();
    return;
  }
  ThrowIfFailed(status);
  // The row is rebuilt in column order, so row_[i] belongs to names_[i].
  row_.clear();
  for (int i = 0; i < columns_->Described(); ++i) {
    row_.push_back(columns_->Read(i, [this](const ISC_QUAD& id) { return ReadBlob(id); }));
  }
}

void FirebirdDataSet::Next() {
  if (Eof()) return;
  Fetch();
}

std::string FirebirdDataSet::ReadBlob(const ISC_QUAD& id) {
  isc_blob_handle blob = 0;
  ISC_QUAD blobId = id;
  Status status;
  isc_open_blob2(status.get(), transaction_.Database().Handle(), transaction_.Started(), &blob,
                 &blobId, 0, nullptr);
  ThrowIfFailed(status);
  std::string text;
  char segment[8192];
  unsigned short length = 0;
  for (;;) {
    const ISC_STATUS result =
        isc_get_segment(status.get(), &blob, &length, sizeof segment, segment);
    // isc_segment means a segment was only partly returned and more follows. Any other nonzero
    // result ends the loop, whether it is the end of the blob or an error.
    if (result != 0 && result != isc_segment) break;
    text.append(segment, length);
  }
  // Reaching the end of the blob is the normal finish; only other error codes count as failure.
  const bool failed = status.Failed() && status.vector[1] != isc_segstr_eof;
  Status ignored;
  // The blob is closed before the error is thrown, so its handle is not left open.
  isc_close_blob(ignored.get(), &blob);
  if (failed) throw ToDbError(status);
  return text;
}

Field FirebirdDataSet::FieldByName(const std::string& name) const {
  if (!open_) throw DbError("Dataset is not open");
  const std::string key = UpperAscii(name);
  const auto it = std::find(names_.begin(), names_.end(), key);
  if (it == names_.end()) throw DbError("Field '" + name + "' not found");
  // A missing column is reported before the end-of-data check, so a wrong name shows up even when
  // there is no row.
  if (eof_) throw DbError("Dataset has no current row (field '" + name + "')");
  return Field(*it, row_[it - names_.begin()]);
}

void FirebirdDataSet::Close() {
  open_ = false;
  eof_ = true;
  row_.clear();
  names_.clear();
  // A statement from an earlier attachment, or from one that is now gone, is not passed to the
  // client; its handle is only zeroed.
  if (statement_ != 0 && generation_ == transaction_.Database().Generation() &&
      transaction_.Database().Connected()) {
    Status ignored;
    isc_dsql_free_statement(ignored.get(), &statement_, DSQL_drop);
  }
  statement_ = 0;
}

}  // namespace platform::db::fb
