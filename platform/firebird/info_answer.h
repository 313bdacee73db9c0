#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::db::fb {

// The unsigned number written little-endian in `length` bytes (at most 8) at `at`, as information
// answers write their lengths and values. Pure function; thread-safe.
std::uint64_t LittleEndian(const char* at, std::size_t length);

// The integer that an information call (isc_database_info, isc_dsql_sql_info) gave for `item`,
// read from the start of its answer buffer: the item byte, a two-byte little-endian length and
// that many bytes of a little-endian integer. None when the answer does not start with the item
// (the server left it out or answered isc_info_truncated). The length comes from the server and
// is never trusted: a length that runs past the buffer, or that is no integer width (1 to 4
// bytes), throws DbError. Pure function; thread-safe.
std::optional<std::int32_t> InfoInteger(std::string_view answer, char item);

}  // namespace platform::db::fb
