/*
 * Opens and closes a Firebird attachment through the ISC C API and creates data-access objects
 * over it. BuildDpb turns the "name=value" connection lines into the parameter block that
 * isc_attach_database takes. Connect attaches, then reads the SQL dialect that later prepares and
 * executes use. Both attaching and detaching raise generation_, so statement and transaction
 * handles made under an earlier attachment can tell that it is gone. TestConnected probes the
 * server and drops the connection when the probe fails.
 */
#include <string>
#include <string_view>

#include "platform/firebird/firebird.h"
#include "platform/firebird/info_answer.h"
#include "platform/firebird/status.h"

namespace platform::db {

// The returned database is not attached yet; Connect must run before any transaction starts.
std::unique_ptr<Database> NewFirebirdDatabase(ConnectionParams params) {
  return std::make_unique<fb::FirebirdDatabase>(std::move(params));
}

namespace fb {
namespace {

// The database parameter block of the "name=value" lines; never shows a value in an error.
std::string BuildDpb(const std::vector<std::string>& lines) {
  // The block is the version byte followed by one entry per line: tag, one length byte, then the
  // value bytes. For example, "lc_ctype=WIN1250" adds the tag, 7 and "WIN1250".
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  for (const std::string& line : lines) {
    const size_t eq = line.find('=');
    const std::string key = line.substr(0, eq);
    // A line with no '=' is taken as a key with an empty value.
    const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
    char tag;
    if (key == "lc_ctype") {
      tag = isc_dpb_lc_ctype;
    } else if (key == "user_name") {
      tag = isc_dpb_user_name;
    } else if (key == "password") {
      tag = isc_dpb_password;
    } else if (key == "sql_role_name") {
      tag = isc_dpb_sql_role_name;
    } else {
      throw DbError("Unknown connection parameter '" + key + "'");
    }
    // The length is written into a single byte, so 255 is the most it can hold.
    if (value.size() > 255) throw DbError("Connection parameter '" + key + "' is too long");
    dpb += tag;
    dpb += static_cast<char>(value.size());
    dpb += value;
  }
  return dpb;
}

}  // namespace

void FirebirdDatabase::Connect() {
  if (Connected()) return;
  const std::string dpb = BuildDpb(params_.params);
  Status status;
  isc_db_handle handle = 0;
  isc_attach_database(status.get(), 0, params_.databaseName.c_str(), &handle,
                      static_cast<short>(dpb.size()), dpb.data());
  // handle_ is set only after a successful attach, so a failed attach leaves Connected() false.
  ThrowIfFailed(status);
  handle_ = handle;
  ++generation_;
  // If the dialect cannot be read, the new attachment is detached again, so Connect either fully
  // succeeds or leaves the database unconnected.
  try {
    ReadDialect();
  } catch (...) {
    Disconnect();
    throw;
  }
}

void FirebirdDatabase::ReadDialect() {
  const char items[] = {isc_info_db_sql_dialect, isc_info_end};
  char answer[32] = {};
  Status status;
  isc_database_info(status.get(), &handle_, sizeof items, items, sizeof answer, answer);
  ThrowIfFailed(status);
  const auto dialect =
      InfoInteger(std::string_view(answer, sizeof answer), isc_info_db_sql_dialect);
  // When the answer has no dialect item, the previous dialect_ stays in use (SQL_DIALECT_V6 before
  // any connect).
  if (dialect) dialect_ = static_cast<unsigned short>(*dialect);
}

bool FirebirdDatabase::TestConnected() {
  if (!Connected()) return false;
  const char items[] = {isc_info_ods_version, isc_info_end};
  char answer[32];
  Status status;
  isc_database_info(status.get(), &handle_, sizeof items, items, sizeof answer, answer);
  // Any failed status counts as a dead connection, whatever its error code.
  if (!status.Failed()) return true;
  Disconnect();
  return false;
}

void FirebirdDatabase::Disconnect() {
  if (!Connected()) return;
  // A dead connection cannot be detached cleanly; its handle is dropped all the same.
  Status ignored;
  isc_detach_database(ignored.get(), &handle_);
  handle_ = 0;
  // Raising the generation here lets data sets see that statements prepared under the old
  // attachment must not be freed through it.
  ++generation_;
}

isc_db_handle* FirebirdDatabase::Handle() {
  if (!Connected()) throw DbError("Database is not connected");
  return &handle_;
}

std::unique_ptr<Transaction> FirebirdDatabase::NewTransaction(TransactionMode mode) {
  return std::make_unique<FirebirdTransaction>(*this, mode);
}

}  // namespace fb
}  // namespace platform::db
