#include "platform/firebird/record_counts.h"

#include <ibase.h>

#include "platform/firebird/database.h"

namespace platform::db::fb {
namespace {

// A little-endian number of `length` bytes (1 to 8) at `at`.
std::int64_t Number(const char* at, std::size_t length) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < length; ++i) {
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
  }
  return static_cast<std::int64_t>(value);
}

[[noreturn]] void Malformed() {
  throw DbError("The server's record counts are malformed");
}

// A two-byte length at `at` whose value must fit before `end`.
std::size_t Length(const char* at, const char* end) {
  if (end - at < 2) Malformed();
  const auto length = static_cast<std::size_t>(Number(at, 2));
  if (static_cast<std::size_t>(end - (at + 2)) < length) Malformed();
  return length;
}

}  // namespace

std::int64_t CountChangedRecords(const char* answer, std::size_t size) {
  const char* const end = answer + size;
  if (size == 0) Malformed();
  // A statement that touches no table (such as a definition) has no counts.
  if (answer[0] == isc_info_end) return 0;
  if (answer[0] != isc_info_sql_records) Malformed();
  const char* at = answer + 1;
  const std::size_t total = Length(at, end);
  at += 2;
  const char* const itemsEnd = at + total;
  std::int64_t changed = 0;
  while (at < itemsEnd && *at != isc_info_end) {
    const char item = *at++;
    const std::size_t length = Length(at, itemsEnd);
    at += 2;
    if (length > 8) Malformed();
    if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
        item == isc_info_req_delete_count) {
      changed += Number(at, length);
    }
    at += length;
  }
  return changed;
}

}  // namespace platform::db::fb
