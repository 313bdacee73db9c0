#pragma once

#include <ibase.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/firebird/database.h"

namespace platform::db::fb {

// Reads the whole of a blob, given its id.
using BlobReader = std::function<std::string(const ISC_QUAD&)>;

// An XSQLDA with the buffers of its variables: the columns of a result row or the parameters of a
// statement. Owns all its memory; not thread-safe. The counts and lengths that the server wrote
// into the descriptor and the row are checked before use: more columns described than made room
// for, a negative length, a name longer than its field, a length too short for the column's type
// or a text longer than its buffer throw DbError, and nothing is read or written outside the
// buffers.
class Sqlda {
 public:
  explicit Sqlda(int count);
  Sqlda(const Sqlda&) = delete;
  Sqlda& operator=(const Sqlda&) = delete;

  XSQLDA* get() { return reinterpret_cast<XSQLDA*>(memory_.data()); }
  const XSQLDA* get() const { return reinterpret_cast<const XSQLDA*>(memory_.data()); }
  // How many variables the statement described, which may exceed the room made.
  int Described() const { return get()->sqld; }
  int Room() const { return get()->sqln; }

  // Gives every described column a data buffer of its type and a Null indicator.
  void AllocateColumns();
  // The column's name as the query gives it (its alias), upper-cased.
  std::string ColumnName(int i) const;
  Value Read(int i, const BlobReader& readBlob) const;

  // Sets parameter i to the value, in the value's own type: the server converts it to the
  // parameter's type (a text that is no number fails there).
  void Bind(int i, const Value& value);

 private:
  XSQLVAR& Var(int i);
  const XSQLVAR& Var(int i) const;
  void CheckIndex(int i) const;
  char* Buffer(int i, size_t size);
  // The value of type T at `offset` in column i's buffer.
  template <typename T>
  T LoadValue(int i, std::size_t offset = 0) const;
  // `length` bytes of text at `offset` in column i's buffer.
  std::string LoadText(int i, std::size_t offset, std::int64_t length) const;

  std::vector<std::max_align_t> memory_;
  std::vector<std::vector<char>> data_;
  std::vector<short> nulls_;
};

}  // namespace platform::db::fb
