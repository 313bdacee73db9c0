#include "platform/firebird/record_counts.h"

#include <ibase.h>

#include <limits>

#include "platform/firebird/database.h"
#include "platform/firebird/info_answer.h"

namespace platform::db::fb {
namespace {

[[noreturn]] void Malformed() {
  throw DbError("The server's record counts are malformed");
}

// A two-byte length at `at` whose value must fit before `end`.
std::size_t Length(const char* at, const char* end) {
  if (end - at < 2) Malformed();
  const auto length = static_cast<std::size_t>(LittleEndian(at, 2));
  if (static_cast<std::size_t>(end - (at + 2)) < length) Malformed();
  return length;
}

constexpr auto kMaxCount = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// `changed` and the count of `length` bytes at `at`. A count is never negative: one beyond the
// largest signed value, or a sum beyond it, is malformed rather than a number of rows.
std::int64_t AddCount(std::int64_t changed, const char* at, std::size_t length) {
  const std::uint64_t count = LittleEndian(at, length);
  if (count > kMaxCount - static_cast<std::uint64_t>(changed)) Malformed();
  return changed + static_cast<std::int64_t>(count);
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
      changed = AddCount(changed, at, length);
    }
    at += length;
  }
  return changed;
}

}  // namespace platform::db::fb
