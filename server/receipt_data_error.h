#pragma once

#include <stdexcept>
#include <utility>

#include "platform/firebird/database.h"
#include "platform/text/str_to_int.h"

namespace server {

// The database's data cannot make a receipt: no such order, a Null or unconvertible value, a VAT
// rate id without a known percent, an amount too large for the printer, a negative bill discount.
// Found before anything is printed or removed, so the order's rows stay.
class ReceiptDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs work that reads data for a receipt and gives its result. A value that is Null or does not
// convert (a DbError without a server error code, a ConversionError) comes out as
// ReceiptDataError; a failing statement, which carries the server's error code, passes unchanged.
template <typename Work>
auto ReadingReceiptData(Work&& work) -> decltype(work()) {
  try {
    return std::forward<Work>(work)();
  } catch (const ReceiptDataError&) {
    throw;
  } catch (const platform::db::DbError& error) {
    if (error.Gdscode() != 0) throw;
    throw ReceiptDataError(error.what());
  } catch (const platform::ConversionError& error) {
    throw ReceiptDataError(error.what());
  }
}

}  // namespace server
