#include <algorithm>
#include <utility>

#include "platform/firebird/firebird.h"
#include "platform/firebird/named_params.h"
#include "platform/firebird/status.h"

namespace platform::db::fb {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void FirebirdDataSet::SetSql(const std::string& sql) {
  Close();
  params_.clear();
  sql_ = sql;
}

void FirebirdDataSet::SetParam(const std::string& name, Value value) {
  const std::string key = Upper(name);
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
  isc_tr_handle* transaction = transaction_.Started();
  FirebirdDatabase& database = transaction_.Database();
  StatementCache& cache = database.Statements();
  statement_ = cache.Take(sql_);
  if (!statement_) statement_ = std::make_unique<PreparedStatement>(database, transaction, sql_);
  // A cached statement holds its tables in use: a metadata change of this connection (drop
  // table) would fail on them, and afterwards they could name what is no longer there.
  if (statement_->IsDdl()) cache.FreeAll();

  auto params = statement_->NewParams();
  const std::vector<std::string>& names = statement_->ParamNames();
  for (size_t i = 0; i < names.size(); ++i) {
    auto it = std::find_if(params_.begin(), params_.end(),
                           [&](const auto& p) { return p.first == names[i]; });
    if (it == params_.end()) throw DbError("Parameter '" + names[i] + "' has no value");
    params->Bind(static_cast<int>(i), it->second);
  }
  return params;
}

void FirebirdDataSet::ThrowIfRunFailed(const Status& status) {
  if (!status.Failed()) return;
  runFailed_ = true;
  throw ToDbError(status);
}

void FirebirdDataSet::Open() {
  auto params = Prepare();
  const unsigned short dialect = transaction_.Database().Dialect();
  Sqlda& columns = statement_->Columns();
  Status status;
  XSQLDA* in = params->Described() > 0 ? params->get() : nullptr;
  names_.clear();
  for (int i = 0; i < columns.Described(); ++i) names_.push_back(columns.ColumnName(i));
  if (statement_->IsSelect()) {
    isc_dsql_execute(status.get(), transaction_.Started(), statement_->Handle(), dialect, in);
    ThrowIfRunFailed(status);
    cursorOpen_ = true;
    open_ = true;
    eof_ = false;
    Fetch();
  } else {
    // A statement with no cursor (execute procedure, insert ... returning) gives one row.
    XSQLDA* out = columns.Described() > 0 ? columns.get() : nullptr;
    isc_dsql_execute2(status.get(), transaction_.Started(), statement_->Handle(), dialect, in, out);
    ThrowIfRunFailed(status);
    row_.clear();
    for (int i = 0; i < columns.Described(); ++i) {
      row_.push_back(columns.Read(i, [this](const ISC_QUAD& id) { return ReadBlob(id); }));
    }
    open_ = true;
    eof_ = out == nullptr;
  }
}

void FirebirdDataSet::ExecSql() {
  auto params = Prepare();
  Sqlda& columns = statement_->Columns();
  Status status;
  XSQLDA* in = params->Described() > 0 ? params->get() : nullptr;
  XSQLDA* out = columns.Described() > 0 && !statement_->IsSelect() ? columns.get() : nullptr;
  isc_dsql_execute2(status.get(), transaction_.Started(), statement_->Handle(),
                    transaction_.Database().Dialect(), in, out);
  ThrowIfRunFailed(status);
  // A select run this way has its cursor open until the statement closes.
  cursorOpen_ = statement_->IsSelect();
}

void FirebirdDataSet::Fetch() {
  Status status;
  Sqlda& columns = statement_->Columns();
  const ISC_STATUS result = isc_dsql_fetch(status.get(), statement_->Handle(),
                                           transaction_.Database().Dialect(), columns.get());
  if (result == 100) {
    eof_ = true;
    row_.clear();
    return;
  }
  ThrowIfRunFailed(status);
  row_.clear();
  for (int i = 0; i < columns.Described(); ++i) {
    row_.push_back(columns.Read(i, [this](const ISC_QUAD& id) { return ReadBlob(id); }));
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
    if (result != 0 && result != isc_segment) break;
    text.append(segment, length);
  }
  const bool failed = status.Failed() && status.vector[1] != isc_segstr_eof;
  Status ignored;
  isc_close_blob(ignored.get(), &blob);
  if (failed) throw ToDbError(status);
  return text;
}

Field FirebirdDataSet::FieldByName(const std::string& name) const {
  if (!open_) throw DbError("Dataset is not open");
  const std::string key = Upper(name);
  const auto it = std::find(names_.begin(), names_.end(), key);
  if (it == names_.end()) throw DbError("Field '" + name + "' not found");
  if (eof_) throw DbError("Dataset has no current row (field '" + name + "')");
  return Field(*it, row_[it - names_.begin()]);
}

void FirebirdDataSet::Close() {
  open_ = false;
  eof_ = true;
  row_.clear();
  names_.clear();
  Release();
}

void FirebirdDataSet::Release() {
  std::unique_ptr<PreparedStatement> statement = std::move(statement_);
  const bool cursorOpen = std::exchange(cursorOpen_, false);
  const bool runFailed = std::exchange(runFailed_, false);
  // A statement of a dropped connection is let go without a call to the client.
  if (!statement || !statement->Live()) {
    if (statement) statement->Forget();
    return;
  }
  if (runFailed || statement->IsDdl()) return;  // freed as it goes
  if (cursorOpen) {
    Status status;
    isc_dsql_free_statement(status.get(), statement->Handle(), DSQL_close);
    if (status.Failed()) return;
  }
  transaction_.Database().Statements().Keep(std::move(statement));
}

}  // namespace platform::db::fb
