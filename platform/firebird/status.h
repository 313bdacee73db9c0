#pragma once

#include <ibase.h>

#include "platform/firebird/database.h"

namespace platform::db::fb {

// A status vector of one client call.
struct Status {
  ISC_STATUS_ARRAY vector{};
  ISC_STATUS* get() { return vector; }
  bool Failed() const { return vector[0] == 1 && vector[1] != 0; }
};

// The error of a failed call: the client's messages joined by "\n", and the first error code.
DbError ToDbError(const Status& status);

// Throws the error of a failed call.
void ThrowIfFailed(const Status& status);

}  // namespace platform::db::fb
