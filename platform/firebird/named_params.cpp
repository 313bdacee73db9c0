/*
 * Rewrites SQL text with ":name" parameters into text with "?" marks and the list of names,
 * scanning once from left to right. ToPositional copies quoted texts and comments through
 * unchanged, found by SkipQuoted and SkipComment, so a colon inside them is never taken for a
 * parameter.
 */
#include "platform/firebird/named_params.h"

#include <cctype>

namespace platform::db {
namespace {

bool IsNameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// The index just past the quoted text that starts at `from`; a doubled quote stays inside.
size_t SkipQuoted(const std::string& sql, size_t from) {
  const char quote = sql[from];
  size_t i = from + 1;
  while (i < sql.size()) {
    if (sql[i] == quote) {
      // Two quotes in a row are an escaped quote: in 'it''s' the scan steps over both and keeps
      // going.
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return sql.size();
}

// The index just past the comment that starts at `from`, or `from` when none starts there.
size_t SkipComment(const std::string& sql, size_t from) {
  if (sql.compare(from, 2, "--") == 0) {
    const size_t end = sql.find('\n', from);
    return end == std::string::npos ? sql.size() : end;
  }
  if (sql.compare(from, 2, "/*") == 0) {
    const size_t end = sql.find("*/", from + 2);
    return end == std::string::npos ? sql.size() : end + 2;
  }
  return from;
}

}  // namespace

PositionalSql ToPositional(const std::string& sql) {
  PositionalSql result;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    size_t next = i + 1;
    if (c == '\'' || c == '"') {
      next = SkipQuoted(sql, i);
    } else if (const size_t end = SkipComment(sql, i); end != i) {
      next = end;
    } else if (c == ':' && i + 1 < sql.size() && IsNameStart(sql[i + 1])) {
      size_t end = i + 1;
      std::string name;
      while (end < sql.size() && IsNameChar(sql[end])) {
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[end++])));
      }
      result.sql += '?';
      result.names.push_back(std::move(name));
      i = end;
      continue;
    }
    result.sql.append(sql, i, next - i);
    i = next;
  }
  return result;
}

}  // namespace platform::db
