// The checks of what the database server writes into information answers, statement descriptors
// and rows, on crafted buffers.
#include <gtest/gtest.h>
#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/firebird/info_answer.h"
#include "platform/firebird/sqlda.h"

namespace platform::db::fb {
namespace {

std::string Bytes(std::initializer_list<int> bytes, std::size_t size = 32) {
  std::string answer(size, '\0');
  std::size_t i = 0;
  for (int byte : bytes) answer[i++] = static_cast<char>(byte);
  return answer;
}

TEST(InfoInteger, ReadsTheItemsIntegerAndRefusesLengthsThatDoNotFit) {
  constexpr char kDialect = isc_info_db_sql_dialect;
  EXPECT_EQ(InfoInteger(Bytes({kDialect, 1, 0, 3, isc_info_end}), kDialect), 3);
  EXPECT_EQ(InfoInteger(Bytes({kDialect, 4, 0, 0x78, 0x56, 0x34, 0x12}), kDialect), 0x12345678);
  EXPECT_EQ(InfoInteger(Bytes({isc_info_truncated}), kDialect), std::nullopt);
  EXPECT_EQ(InfoInteger("", kDialect), std::nullopt);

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

// A descriptor of one column as the server described it, its buffers made, and its row bytes.
std::unique_ptr<Sqlda> Column(short type, short length, const std::string& row = "") {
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
  return columns.Read(0, [](const ISC_QUAD&) { return std::string(); });
}

TEST(Sqlda, ReadsRowsThatFitTheirDescription) {
  EXPECT_EQ(Read(*Column(SQL_VARYING, 10, Bytes({3, 0, 'a', 'b', 'c'}, 12))), Value("abc"));
  EXPECT_EQ(Read(*Column(SQL_LONG, 4, Bytes({42, 0, 0, 0}, 4))), Value(std::int64_t{42}));
  EXPECT_EQ(Read(*Column(SQL_TEXT, 3, "xyz")), Value("xyz"));
}

TEST(Sqlda, RefusesCountsAndLengthsBeyondItsBuffers) {
  auto tooMany = std::make_unique<Sqlda>(2);
  tooMany->get()->sqld = 3;
  EXPECT_THROW(tooMany->AllocateColumns(), DbError);
  EXPECT_THROW(Column(SQL_TEXT, -5), DbError);

  auto longName = Column(SQL_LONG, 4);
  longName->get()->sqlvar[0].aliasname_length = 200;
  EXPECT_THROW(longName->ColumnName(0), DbError);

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
