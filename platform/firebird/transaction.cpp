/*
 * Runs one Firebird transaction that starts on first use: Started begins it with the parameters of
 * its mode, Commit and Rollback end it, and the destructor rolls back one still open. A handle
 * counts only while the database's generation is the one it started in and the connection is up,
 * so a handle from a dropped connection is dropped rather than used.
 */
#include "platform/firebird/firebird.h"
#include "platform/firebird/status.h"

namespace platform::db::fb {

FirebirdTransaction::~FirebirdTransaction() {
  if (!Active()) return;
  Status ignored;
  isc_rollback_transaction(ignored.get(), &handle_);
}

bool FirebirdTransaction::Active() const {
  return handle_ != 0 && generation_ == database_.Generation() && database_.Connected();
}

isc_tr_handle* FirebirdTransaction::Started() {
  if (Active()) return &handle_;
  isc_db_handle* db = database_.Handle();
  // A handle left from an earlier connection is cleared first, because the client starts a
  // transaction only into a zero handle.
  handle_ = 0;
  Status status;
  if (mode_ == TransactionMode::kReadOnly) {
    static const char kReadOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                     isc_tpb_rec_version, isc_tpb_wait};
    isc_start_transaction(status.get(), &handle_, 1, db, sizeof kReadOnly, kReadOnly);
  } else if (mode_ == TransactionMode::kBoundedWait) {
    static const char kBounded[] = {isc_tpb_version3,   isc_tpb_write,        isc_tpb_concurrency,
                                    isc_tpb_wait,       isc_tpb_lock_timeout, 1,
                                    kLockTimeoutSeconds};
    isc_start_transaction(status.get(), &handle_, 1, db, sizeof kBounded, kBounded);
  } else {
    // No parameter block: the server's defaults (concurrency, wait), as the components use.
    isc_start_transaction(status.get(), &handle_, 1, db, 0, nullptr);
  }
  ThrowIfFailed(status);
  generation_ = database_.Generation();
  return &handle_;
}

void FirebirdTransaction::End(bool commit) {
  if (!Active()) {
    handle_ = 0;
    return;
  }
  Status status;
  if (commit) {
    isc_commit_transaction(status.get(), &handle_);
  } else {
    isc_rollback_transaction(status.get(), &handle_);
    // A transaction whose rollback failed (its connection died) is gone on the server.
    handle_ = 0;
  }
  // A failed commit throws before the handle is cleared, so the transaction stays active and can
  // still be rolled back.
  ThrowIfFailed(status);
  handle_ = 0;
}

void FirebirdTransaction::Commit() {
  End(true);
}
void FirebirdTransaction::Rollback() {
  End(false);
}

std::unique_ptr<DataSet> FirebirdTransaction::NewDataSet() {
  return std::make_unique<FirebirdDataSet>(*this);
}

}  // namespace platform::db::fb
