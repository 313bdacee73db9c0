/*
 * Checks how Field turns the value it holds into the integer, floating point, text and date forms
 * callers ask for, and the DbError text it gives when the value is null, of the wrong kind, or
 * text that is no such value. Each case builds a Field from a name and a value and calls one
 * accessor.
 */
#include <gtest/gtest.h>

#include "platform/firebird/database.h"

namespace platform::db {
namespace {

TEST(FirebirdFieldTest, NumbersAndTextsConvertBothWays) {
  EXPECT_EQ(Field("A", std::int64_t{42}).AsString(), "42");
  // Whole values drop their fraction, 0.1 + 0.2 shows as 0.3 without its binary error, and very
  // large or small values take an exponent with no plus sign and no leading zeros.
  EXPECT_EQ(Field("A", 12.5).AsString(), "12.5");
  EXPECT_EQ(Field("A", 2.0).AsString(), "2");
  EXPECT_EQ(Field("A", 0.1 + 0.2).AsString(), "0.3");
  EXPECT_EQ(Field("A", 1e20).AsString(), "1E20");
  EXPECT_EQ(Field("A", 1e-5).AsString(), "1E-5");
  // Text with a leading minus or plus sign reads as an integer.
  EXPECT_EQ(Field("A", std::string("-17")).AsInteger(), -17);
  EXPECT_EQ(Field("A", std::string("+5")).AsInteger(), 5);
  EXPECT_DOUBLE_EQ(Field("A", std::string("19.99")).AsFloat(), 19.99);
  EXPECT_DOUBLE_EQ(Field("A", std::int64_t{3}).AsFloat(), 3.0);
  // Floating-point values round to the nearest integer, a half to the even one.
  EXPECT_EQ(Field("A", 2.5).AsInteger(), 2);
  EXPECT_EQ(Field("A", 3.5).AsInteger(), 4);
  EXPECT_EQ(Field("A", -1.6).AsInteger(), -2);
}

TEST(FirebirdFieldTest, DatesReadAsTextAndBack) {
  const DateTime noon{2024, 3, 14, 12, 5, 9};
  EXPECT_EQ(Field("D", noon).AsString(), "2024-03-14 12:05:09");
  // A date with no time shows as the date alone, and text in either form reads back to the same
  // DateTime.
  EXPECT_EQ(Field("D", DateTime{2024, 3, 1}).AsString(), "2024-03-01");
  EXPECT_EQ(Field("D", std::string("2024-03-14 12:05:09")).AsDateTime(), noon);
  EXPECT_EQ(Field("D", std::string("2024-03-01")).AsDateTime(), (DateTime{2024, 3, 1}));
}

struct BadCase {
  Value value;
  int which;  // 0 integer, 1 float, 2 string, 3 date
  const char* message;
};

TEST(FirebirdFieldTest, NullsAndTextsThatAreNoValueFailWithDbError) {
  // 3000000000 is beyond the 32-bit range, so even a held int64 fails AsInteger with the text
  // message; a comma as decimal separator is refused and an integer is no date. Null fails each
  // accessor with one message that names the field.
  const std::vector<BadCase> cases = {
      BadCase{std::string("abc"), 0, "'abc' is not a valid integer value"},
      BadCase{std::string("1.5"), 0, "'1.5' is not a valid integer value"},
      BadCase{std::string("12x"), 0, "'12x' is not a valid integer value"},
      BadCase{std::string(""), 0, "'' is not a valid integer value"},
      BadCase{std::int64_t{3000000000}, 0, "'3000000000' is not a valid integer value"},
      BadCase{std::string("1,5"), 1, "'1,5' is not a valid floating point value"},
      BadCase{std::string("14.03.2024"), 3, "'14.03.2024' is not a valid date and time"},
      BadCase{std::int64_t{1}, 3, "Cannot access field 'KOLEJKA' as type DateTime"},
      BadCase{Null{}, 0, "Field 'KOLEJKA' is Null"},
      BadCase{Null{}, 1, "Field 'KOLEJKA' is Null"},
      BadCase{Null{}, 2, "Field 'KOLEJKA' is Null"},
      BadCase{Null{}, 3, "Field 'KOLEJKA' is Null"}};
  for (const BadCase& c : cases) {
    const Field field("KOLEJKA", c.value);
    try {
      switch (c.which) {
        case 0:
          field.AsInteger();
          break;
        case 1:
          field.AsFloat();
          break;
        case 2:
          field.AsString();
          break;
        default:
          field.AsDateTime();
      }
      // Reached only when the accessor returned, which each of these cases counts as a failure.
      ADD_FAILURE() << c.message << ": no error";
    } catch (const DbError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace platform::db
