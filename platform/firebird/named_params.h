#pragma once

#include <string>
#include <vector>

namespace platform::db {

// A statement whose named parameters were turned into positional "?" marks.
struct PositionalSql {
  std::string sql;
  // The name of each "?" in order, upper-cased; a name used twice appears twice.
  std::vector<std::string> names;
};

// Replaces every ":name" outside quoted texts ('...' and "...") and comments (-- and /* */) by
// "?". Pure function; thread-safe.
PositionalSql ToPositional(const std::string& sql);

}  // namespace platform::db
