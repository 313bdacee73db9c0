#pragma once

#include <ibase.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/firebird/database.h"

namespace platform::db::fb {

// Reads the whole of a blob, given its id.
using BlobReader = std::function<std::string(const ISC_QUAD&)>;

// An XSQLDA with the buffers of its variables: the columns of a result row or the parameters of a
// statement. Owns all its memory; not thread-safe.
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
  XSQLVAR& Var(int i) { return get()->sqlvar[i]; }
  const XSQLVAR& Var(int i) const { return get()->sqlvar[i]; }
  char* Buffer(int i, size_t size);

  std::vector<std::max_align_t> memory_;
  std::vector<std::vector<char>> data_;
  std::vector<short> nulls_;
};

}  // namespace platform::db::fb
