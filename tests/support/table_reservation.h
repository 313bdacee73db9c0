#pragma once

#include <string>

#include "platform/firebird/database.h"

namespace testsupport {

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
