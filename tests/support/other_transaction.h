#pragma once

#include <memory>
#include <string>

#include "platform/firebird/database.h"

namespace testsupport {

// Rows that another connection holds in an open transaction, as the point-of-sale side holds an
// order while it edits it: the statement (an update of those rows) runs on construction; the
// transaction is rolled back, so nothing of it stays, when the object is destroyed.
class RowsHeld {
 public:
  RowsHeld(const platform::db::ConnectionParams& params, const std::string& update);
  ~RowsHeld();
  RowsHeld(const RowsHeld&) = delete;
  RowsHeld& operator=(const RowsHeld&) = delete;

 private:
  std::unique_ptr<platform::db::Database> database_;
  std::unique_ptr<platform::db::Transaction> transaction_;
};

// A transaction of another connection that has reserved a table for protected write (as the
// point-of-sale side may, for a long change): while it lasts, others can read the table but a
// statement that writes to it waits for the reservation. Started on construction, rolled back and
// disconnected on destruction. Throws platform::db::DbError when the reservation cannot be made.
class TableReservation {
 public:
  TableReservation(const platform::db::ConnectionParams& params, const std::string& table);
  ~TableReservation();
  TableReservation(const TableReservation&) = delete;
  TableReservation& operator=(const TableReservation&) = delete;

 private:
  unsigned int database_ = 0;
  unsigned int transaction_ = 0;
};

}  // namespace testsupport
