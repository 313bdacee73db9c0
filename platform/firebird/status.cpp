/*
 * Turns a failed client call's status vector into DbError, reading every message through
 * fb_interpret and taking the error code from the second slot when the first is isc_arg_gds.
 */
#include "platform/firebird/status.h"

#include <string>

namespace platform::db::fb {

DbError ToDbError(const Status& status) {
  std::string message;
  const ISC_STATUS* cursor = status.vector;
  char line[1024];
  while (fb_interpret(line, sizeof line, &cursor) > 0) {
    if (!message.empty()) message += '\n';
    message += line;
  }
  const long gdscode = status.vector[0] == isc_arg_gds ? status.vector[1] : 0;
  return DbError(message.empty() ? "Unknown database error" : message, gdscode);
}

void ThrowIfFailed(const Status& status) {
  if (status.Failed()) throw ToDbError(status);
}

}  // namespace platform::db::fb
