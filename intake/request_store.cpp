#include "intake/request_store.h"

#include <cstdint>
#include <exception>
#include <optional>

#include "platform/text/visible_text.h"

namespace intake {
namespace {

using platform::VisibleText;

using platform::db::DataSet;
using platform::db::Transaction;

// "Wystąpił błąd: " in Windows-1250.
const char* const kErrorLine =
    "Wyst\xB9pi\xB3 b\xB3\xB9"
    "d: ";

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') quoted += c;
  }
  return quoted + "\"";
}

// One attempt: set the statement, bind the values (the order and the port as the whole numbers
// they are), run it and commit. The error's message when it fails, else none.
std::optional<std::string> TryInsert(DataSet& dataSet, Transaction& transaction,
                                     const PrintRequest& request, const std::string& terminalId) {
  try {
    dataSet.SetSql(kInsertJobRow);
    dataSet.SetParam("orders_id", std::int64_t{request.ordersId});
    dataSet.SetParam("terminal_id", terminalId);
    dataSet.SetParam("poprawny", std::string("T"));
    dataSet.SetParam("fiskalna", request.printerModel);
    dataSet.SetParam("port", std::int64_t{request.portNo});
    dataSet.ExecSql();
    transaction.Commit();
    return std::nullopt;
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
}

void RollbackQuietly(Transaction& transaction) {
  try {
    if (transaction.Active()) transaction.Rollback();
  } catch (const std::exception&) {
    // The transaction ends with its connection, which is freed next.
  }
}

}  // namespace

const char* const kInsertJobRow =
    "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) "
    "values (:orders_id, :terminal_id, :poprawny, :fiskalna, :port)";

std::string InsertTextForLog(const PrintRequest& request, const std::string& terminalId) {
  return "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) values (" +
         VisibleText(request.order) + ", " + terminalId + ", \"T\", " +
         Quoted(VisibleText(request.printerModel)) + ", " + VisibleText(request.port) + ")\r\n";
}

bool StoreRequest(const PrintRequest& request, const std::string& terminalId,
                  platform::db::Database& database, platform::Clock& clock,
                  const std::function<void(const std::string&)>& logLine) {
  // A row that another transaction holds, or a table that it has reserved, is waited for only as
  // long as a print job waits: the request holds the queue poll while it is in service.
  const auto transaction = database.NewTransaction(platform::db::TransactionMode::kBoundedWait);
  auto dataSet = transaction->NewDataSet();
  bool stored = true;
  if (const auto error = TryInsert(*dataSet, *transaction, request, terminalId)) {
    logLine("NIEUDANE DODANIE: " + InsertTextForLog(request, terminalId));
    logLine(kErrorLine);
    logLine(*error);
    logLine(" ");
    clock.Sleep(20);
    // The retry runs in the same transaction, with no rollback in between.
    if (TryInsert(*dataSet, *transaction, request, terminalId)) {
      logLine("NIEUDANE DODANIE 2: " + InsertTextForLog(request, terminalId));
      RollbackQuietly(*transaction);
      stored = false;
    }
  }
  try {
    dataSet->Close();
  } catch (const std::exception&) {
    // Nothing is open after an insert; freeing it below is what counts.
  }
  dataSet.reset();
  RollbackQuietly(*transaction);
  return stored;
}

}  // namespace intake
