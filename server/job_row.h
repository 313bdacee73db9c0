#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/firebird/database.h"

namespace server {

// The values of one row of the job table paragony, as the poll hands them to a job.
struct JobRow {
  std::int32_t OrdersId = 0;
  std::int32_t PortNo = 0;
  std::string PrinterModel;
  std::int32_t QueueOrder = 0;
  std::int32_t JobTerminal = 1;
  std::string kind;  // poprawny: "T", "Z", "O" or "N"
  std::optional<platform::db::DateTime> DataOd;
  std::optional<platform::db::DateTime> DataDo;
};

// Tells a row of paragony from any other, from one tick to the next: the database's key of its
// record (a new row of the same values is another record) and its values (a row changed in its
// record is a new row).
struct JobRowKey {
  std::string record;  // rdb$db_key, as text
  std::string values;  // the row's columns as text
  auto operator<=>(const JobRowKey&) const = default;
};

struct JobRowReading {
  std::optional<JobRow> row;  // empty when the row can never be started
  std::string problem;        // why it cannot, when it cannot
  std::string description;    // the row's columns as text, for the log
  JobRowKey key;
};

// The column under which a selection of paragony gives each row's record key (rdb$db_key).
inline constexpr const char* kRowKeyColumn = "row_key";

// Reads the current row of a query on paragony: orders_id, port, fiskalna, kolejka, terminal_id
// (1 when Null), poprawny, and for kind "O" data_od and data_do, and the record key kRowKeyColumn.
// A Null or a value that does not convert in orders_id, port, fiskalna or kolejka, or a kind "O"
// row without both dates, gives a row that can never be started.
JobRowReading ReadJobRow(const platform::db::DataSet& query);

}  // namespace server
