#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::db::fb {

// The rows that a statement inserted, updated and deleted, from the server's answer to the
// isc_info_sql_records request (answer: the bytes received, size: how many there are room for);
// 0 for a statement that has no counts.
// Every length in the answer is checked against the bytes that hold it: a length that runs past
// them is a DbError, never a read beyond the answer. So are a count beyond the largest signed
// 64-bit value and counts whose sum is beyond it.
std::int64_t CountChangedRecords(const char* answer, std::size_t size);

}  // namespace platform::db::fb
