// The checks of what the database server writes into information answers, statement descriptors
// and rows, on crafted buffers.
#include <gtest/gtest.h>
#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/firebird/info_answer.h"
#include "platform/firebird/record_counts.h"
#include "platform/firebird/sqlda.h"

namespace platform::db::fb {
namespace {

// The answer buffer as the server leaves it: the given bytes first and zeros after them up to
// size, which defaults to 32 and must not be smaller than the count of bytes.
std::string Bytes(std::initializer_list<int> bytes, std::size_t size = 32) {
  std::string answer(size, '\0');
  std::size_t i = 0;
  for (int byte : bytes) answer[i++] = static_cast<char>(byte);
  return answer;
}

TEST(InfoInteger, ReadsTheItemsIntegerAndRefusesLengthsThatDoNotFit) {
  constexpr char kDialect = isc_info_db_sql_dialect;
  // An item is its tag, a two-byte little-endian length and that many value bytes; here the length
  // is 1 and the value 3, and below the four bytes 78 56 34 12 read as 0x12345678.
  EXPECT_EQ(InfoInteger(Bytes({kDialect, 1, 0, 3, isc_info_end}), kDialect), 3);
  EXPECT_EQ(InfoInteger(Bytes({kDialect, 4, 0, 0x78, 0x56, 0x34, 0x12}), kDialect), 0x12345678);
  // An answer the server cut short, or one with no bytes at all, yields no value rather than an
  // error.
  EXPECT_EQ(InfoInteger(Bytes({isc_info_truncated}), kDialect), std::nullopt);
  EXPECT_EQ(InfoInteger("", kDialect), std::nullopt);

  // Each of these claims a length that its bytes cannot back, or a value width that is not read:
  // widths 1 and 4 are taken above, 5 and 0 are refused.
  const std::pair<const char*, std::string> refused[] = {
      {"longer than the buffer", Bytes({kDialect, 200, 0, 3})},
      {"length of 65535", Bytes({kDialect, 0xFF, 0xFF, 3})},
      {"longer than what came", Bytes({kDialect, 4, 0, 3}, 5)},
      {"header cut", Bytes({kDialect, 1}, 2)},
      {"no integer width", Bytes({kDialect, 5, 0, 3})},
      {"empty value", Bytes({kDialect, 0, 0})},
  };
  for (const auto& [name, answer] : refused) {
    EXPECT_THROW(InfoInteger(answer, kDialect), DbError) << name;
  }
}

// The answer to isc_info_sql_records holding the given items, each a tag and its value bytes.
std::string RecordCounts(const std::vector<std::pair<char, std::string>>& items) {
  // Each item is its tag, a one-byte length, a zero high byte and the value, so a value must stay
  // under 256 bytes; the body, closed by its own end marker, becomes the length-prefixed value of
  // one isc_info_sql_records item, followed by the outer end marker.
  std::string body;
  for (const auto& [tag, value] : items) {
    body += tag;
    body += static_cast<char>(value.size());
    body += '\0';
    body += value;
  }
  body += static_cast<char>(isc_info_end);
  std::string answer(1, static_cast<char>(isc_info_sql_records));
  answer += static_cast<char>(body.size());
  answer += '\0';
  return answer + body + static_cast<char>(isc_info_end);
}

TEST(CountChangedRecords, SumsChangedRowsAndRefusesCountsNoStatementCanHave) {
  constexpr char kInsert = isc_info_req_insert_count;
  constexpr char kUpdate = isc_info_req_update_count;
  constexpr char kDelete = isc_info_req_delete_count;
  constexpr char kSelect = isc_info_req_select_count;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::string largest("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8);
  const std::string one("\x01\0\0\0", 4);
  // Counts of 4, 2 and 1 bytes show each is read at its own width, and the select count is left
  // out of the sum, so 1 + 2 + 3 gives 6; a count that reads as negative, needs nine bytes, or
  // pushes the sum past the int64 maximum is refused. The cut case keeps eight bytes: the outer
  // header, the delete item's header and two of its four count bytes.
  const struct {
    const char* name;
    std::string answer;
    std::optional<std::int64_t> changed;  // none: a DbError
  } cases[] = {
      {"no counts", std::string(1, static_cast<char>(isc_info_end)), 0},
      {"inserted, updated and deleted, not selected",
       RecordCounts({{kInsert, one}, {kUpdate, "\x02\0"}, {kDelete, "\x03"}, {kSelect, "\x09"}}),
       6},
      {"largest eight-byte count", RecordCounts({{kDelete, largest}}), kMax},
      {"eight-byte count with its top bit set", RecordCounts({{kDelete, std::string(8, '\xFF')}}),
       std::nullopt},
      {"sum beyond the largest count", RecordCounts({{kDelete, largest}, {kInsert, one}}),
       std::nullopt},
      {"count of nine bytes", RecordCounts({{kDelete, std::string(9, '\0')}}), std::nullopt},
      {"length past the answer", RecordCounts({{kDelete, one}}).substr(0, 8), std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.changed) {
      EXPECT_EQ(CountChangedRecords(c.answer.data(), c.answer.size()), *c.changed) << c.name;
    } else {
      EXPECT_THROW(CountChangedRecords(c.answer.data(), c.answer.size()), DbError) << c.name;
    }
  }
}

// A descriptor of one column as the server described it, its buffers made, and its row bytes.
std::unique_ptr<Sqlda> Column(short type, short length, const std::string& row = "") {
  // Sets the described count to one, lets AllocateColumns give the column its data buffer, then
  // copies the row in, never more than the buffer holds; a varying column's buffer has a two-byte
  // length in front of its text.
  auto columns = std::make_unique<Sqlda>(1);
  columns->get()->sqld = 1;
  XSQLVAR& var = columns->get()->sqlvar[0];
  var = XSQLVAR{};
  var.sqltype = type;
  var.sqllen = length;
  columns->AllocateColumns();
  const std::size_t buffer = length + (type == SQL_VARYING ? sizeof(ISC_SHORT) : 0);
  std::memcpy(var.sqldata, row.data(), std::min(row.size(), buffer));
  return columns;
}

Value Read(const Sqlda& columns) {
  // Every value reached through a quad id reads as an empty string here.
  return columns.Read(0, [](const ISC_QUAD&) { return std::string(); });
}

TEST(Sqlda, ReadsRowsThatFitTheirDescription) {
  // The varying column's length prefix of 3 limits its value to abc though its buffer has room for
  // 10, and a four-byte integer comes back as an int64.
  EXPECT_EQ(Read(*Column(SQL_VARYING, 10, Bytes({3, 0, 'a', 'b', 'c'}, 12))), Value("abc"));
  EXPECT_EQ(Read(*Column(SQL_LONG, 4, Bytes({42, 0, 0, 0}, 4))), Value(std::int64_t{42}));
  EXPECT_EQ(Read(*Column(SQL_TEXT, 3, "xyz")), Value("xyz"));
}

TEST(Sqlda, RefusesCountsAndLengthsBeyondItsBuffers) {
  auto tooMany = std::make_unique<Sqlda>(2);
  tooMany->get()->sqld = 3;
  // Three described columns with room for only two is refused when the buffers are made, and so is
  // a negative length, through the AllocateColumns call inside Column.
  EXPECT_THROW(tooMany->AllocateColumns(), DbError);
  EXPECT_THROW(Column(SQL_TEXT, -5), DbError);

  auto longName = Column(SQL_LONG, 4);
  // An alias length of 200 is larger than the alias name array can hold.
  longName->get()->sqlvar[0].aliasname_length = 200;
  EXPECT_THROW(longName->ColumnName(0), DbError);

  // These are refused only when read: the varying lengths of 50 and, from two 0xFF bytes, -1 fall
  // outside 0 to 10, and the other types were described with fewer bytes than their values take.
  const std::pair<const char*, std::unique_ptr<Sqlda>> rows[] = {
      {"varying text longer than its buffer", Column(SQL_VARYING, 10, Bytes({50, 0}, 2))},
      {"varying text of negative length", Column(SQL_VARYING, 10, Bytes({0xFF, 0xFF}, 2))},
      {"integer described shorter than its type", Column(SQL_LONG, 2)},
      {"int64 described shorter than its type", Column(SQL_INT64, 4)},
      {"timestamp described shorter than its type", Column(SQL_TIMESTAMP, 1)},
  };
  for (const auto& [name, columns] : rows) EXPECT_THROW(Read(*columns), DbError) << name;
}

}  // namespace
}  // namespace platform::db::fb
