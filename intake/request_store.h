#pragma once

#include <functional>
#include <string>

#include "intake/print_request.h"
#include "platform/clock/clock.h"
#include "platform/firebird/database.h"

namespace intake {

// The insert that stores a print request as a job row of kind "T"; every value is bound.
extern const char* const kInsertJobRow;

// The insert as a reader sees it in the log: the request's values written into it as they came
// (texts as dialect 1 string constants in double quotes), their bytes below 20h in caret notation,
// ending with a line end. For reading only; never run.
std::string InsertTextForLog(const PrintRequest& request, const std::string& terminalId);

// Stores the request as a job row of this server's terminal id on `database` (connected), in a
// transaction of its own with the bounded lock wait of the print jobs, and commits; true once the
// row is stored. A failed attempt is logged (its lines only when logging is on, through logLine)
// and retried once after 20 ms; when the retry fails too it is logged and the result is false. The
// database objects are freed on every exit. Only errors of making the transaction or data set pass
// to the caller.
bool StoreRequest(const PrintRequest& request, const std::string& terminalId,
                  platform::db::Database& database, platform::Clock& clock,
                  const std::function<void(const std::string&)>& logLine);

}  // namespace intake
