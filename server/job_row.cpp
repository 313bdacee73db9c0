/*
 * Turns the current row of a paragony query into a JobRowReading. The column text for the log and
 * the key are built first, then the values are read. A DbError while reading becomes the reading's
 * problem instead of escaping, so the poll can pass the row over; other exceptions still
 * propagate.
 */
#include "server/job_row.h"

#include "platform/text/visible_text.h"
#include "server/print_jobs.h"

namespace server {
namespace {

using platform::db::DataSet;
using platform::db::DbError;
using platform::db::Field;

std::string ValueText(const Field& field) {
  // Null shows as the word Null, so it differs from an empty text; dates go through
  // DateTimeValueText.
  if (field.IsNull()) return "Null";
  if (const auto* date = std::get_if<platform::db::DateTime>(&field.Raw())) {
    return DateTimeValueText(*date);
  }
  return field.AsString();
}

// The row's columns for a log line; bytes below 20h of its texts in caret notation.
std::string Describe(const DataSet& query) {
  std::string text;
  for (const char* column : {"orders_id", "terminal_id", "poprawny", "fiskalna", "port", "kolejka",
                             "data_od", "data_do"}) {
    text += (text.empty() ? "" : " ") + std::string(column) + "=" +
            ValueText(query.FieldByName(column));
  }
  return platform::VisibleText(text);
}

// A column that must hold a value; DbError names it when it is Null ("brak wartości w kolumnie").
Field Required(const DataSet& query, const char* column) {
  Field field = query.FieldByName(column);
  if (field.IsNull())
    throw DbError(std::string("brak warto\x9C"
                              "ci w kolumnie ") +
                  column);
  return field;
}

JobRow ReadValues(const DataSet& query) {
  JobRow row;
  row.OrdersId = Required(query, "orders_id").AsInteger();
  row.PortNo = Required(query, "port").AsInteger();
  row.PrinterModel = Required(query, "fiskalna").AsString();
  row.QueueOrder = Required(query, "kolejka").AsInteger();
  const Field terminal = query.FieldByName("terminal_id");
  // A Null terminal counts as 1, matching JobRow's default.
  row.JobTerminal = terminal.IsNull() ? 1 : terminal.AsInteger();
  row.kind = query.FieldByName("poprawny").AsString();
  // Only periodic reports need dates; for other kinds DataOd and DataDo stay empty.
  if (row.kind == "O") {
    const Field from = query.FieldByName("data_od");
    const Field to = query.FieldByName("data_do");
    if (from.IsNull() || to.IsNull()) throw DbError("raport okresowy bez data_od lub data_do");
    row.DataOd = from.AsDateTime();
    row.DataDo = to.AsDateTime();
  }
  return row;
}

}  // namespace

JobRowReading ReadJobRow(const DataSet& query) {
  JobRowReading reading;
  reading.description = Describe(query);
  // The key pairs the record key with the description, so a changed value in the same record gives
  // a new key.
  reading.key = {query.FieldByName(kRowKeyColumn).AsString(), reading.description};
  try {
    reading.row = ReadValues(query);
  } catch (const DbError& e) {
    reading.problem = e.what();
  }
  return reading;
}

}  // namespace server
