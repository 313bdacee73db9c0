/*
 * Gives integration tests a second connection that holds database locks for as long as an object
 * lives. RowsHeld runs an update through the platform database wrapper and leaves its transaction
 * open. TableReservation attaches through the Firebird client API with parameter blocks of its
 * own, and starts a transaction that reserves one table for protected write. Both undo everything
 * by rollback in their destructors.
 */
#include "tests/support/other_transaction.h"

#include <ibase.h>

#include <exception>
#include <vector>

namespace testsupport {
namespace {

// The value of the first "name=value" entry, or empty when there is none.
std::string ParamValue(const platform::db::ConnectionParams& params, const std::string& name) {
  for (const std::string& line : params.params) {
    if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
  }
  return "";
}

// A parameter-block item is the tag, then the length in one byte, then the bytes, so a value must
// be at most 255 bytes long.
void Append(std::vector<char>& block, char tag, const std::string& value) {
  block.push_back(tag);
  block.push_back(static_cast<char>(value.size()));
  block.insert(block.end(), value.begin(), value.end());
}

// A status vector whose first word is 1 and whose second word is nonzero holds an error; that code
// is passed into the DbError.
void Check(const ISC_STATUS* status, const char* what) {
  if (status[0] == 1 && status[1] != 0) {
    throw platform::db::DbError(std::string(what) + " failed", status[1]);
  }
}

}  // namespace

RowsHeld::RowsHeld(const platform::db::ConnectionParams& params, const std::string& update)
    : database_(platform::db::NewFirebirdDatabase(params)) {
  database_->Connect();
  transaction_ = database_->NewTransaction();
  auto statement = transaction_->NewDataSet();
  statement->SetSql(update);
  // Runs without a commit, so the updated rows stay locked until the destructor rolls back.
  statement->ExecSql();
}

RowsHeld::~RowsHeld() {
  try {
    transaction_->Rollback();
  } catch (const std::exception&) {
    // The server may be gone; the transaction ends with the connection either way.
  }
}

TableReservation::TableReservation(const platform::db::ConnectionParams& params,
                                   const std::string& table) {
  ISC_STATUS_ARRAY status{};
  std::vector<char> dpb{isc_dpb_version1};
  Append(dpb, isc_dpb_user_name, ParamValue(params, "user_name"));
  Append(dpb, isc_dpb_password, ParamValue(params, "password"));
  isc_db_handle database = 0;
  isc_attach_database(status, 0, params.databaseName.c_str(), &database,
                      static_cast<short>(dpb.size()), dpb.data());
  Check(status, "attach");
  database_ = database;
  // Wait makes this transaction wait, rather than fail, on lock conflicts. lock_write together
  // with protected reserves the table, so others can still read it but their writes wait.
  std::vector<char> tpb{isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
  Append(tpb, isc_tpb_lock_write, table);
  tpb.push_back(isc_tpb_protected);
  isc_tr_handle transaction = 0;
  isc_start_transaction(status, &transaction, 1, &database, static_cast<unsigned short>(tpb.size()),
                        tpb.data());
  // A constructor that throws runs no destructor, so the attachment is released here before the
  // error.
  if (status[0] == 1 && status[1] != 0) {
    isc_detach_database(status, &database);
    throw platform::db::DbError("reserving " + table + " failed", status[1]);
  }
  transaction_ = transaction;
}

TableReservation::~TableReservation() {
  ISC_STATUS_ARRAY status{};
  // The API takes pointers to its own handle types, so the stored handles are copied into locals.
  // Errors from rollback and detach are ignored.
  isc_tr_handle transaction = transaction_;
  isc_db_handle database = database_;
  if (transaction != 0) isc_rollback_transaction(status, &transaction);
  if (database != 0) isc_detach_database(status, &database);
}

}  // namespace testsupport
