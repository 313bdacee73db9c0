/*
 * Checks ToPositional, which turns each :name parameter of an SQL text into a ? mark and lists the
 * names in the order they appear, upper-cased and with repeats kept. Colons inside quoted texts,
 * double-quoted names and both kinds of comment stay as written.
 */
#include <gtest/gtest.h>

#include "platform/firebird/named_params.h"

namespace platform::db {
namespace {

struct Case {
  const char* sql;
  const char* positional;
  std::vector<std::string> names;
};

TEST(FirebirdNamedParamsTest, TurnsNamesIntoMarksOutsideTextsAndComments) {
  // A colon followed by a blank or a digit starts no name, and an unterminated quote leaves the
  // rest of the text unchanged with no names taken.
  const std::vector<Case> cases = {
      Case{"select * from paragony", "select * from paragony", {}},
      Case{"select * from paragony where terminal_id = :Trm order by kolejka",
           "select * from paragony where terminal_id = ? order by kolejka",
           {"TRM"}},
      Case{"update t set a=:a, b=:b_2 where a=:A",
           "update t set a=?, b=? where a=?",
           {"A", "B_2", "A"}},
      Case{"select ':x', \":y\", 'it''s :z' from t where c=:c",
           "select ':x', \":y\", 'it''s :z' from t where c=?",
           {"C"}},
      Case{"select a -- :no\nfrom t /* :no */ where b=:yes",
           "select a -- :no\nfrom t /* :no */ where b=?",
           {"YES"}},
      Case{"select 'unterminated :x", "select 'unterminated :x", {}},
      Case{"select a from t where b = : c and d=:1", "select a from t where b = : c and d=:1", {}}};
  for (const Case& c : cases) {
    const PositionalSql result = ToPositional(c.sql);
    EXPECT_EQ(result.sql, c.positional) << c.sql;
    EXPECT_EQ(result.names, c.names) << c.sql;
  }
}

}  // namespace
}  // namespace platform::db
