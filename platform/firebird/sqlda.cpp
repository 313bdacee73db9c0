/*
 * Holds an XSQLDA descriptor together with one buffer and one Null indicator per variable, and
 * converts between the client's raw bytes and Value. A statement describes into get(),
 * AllocateColumns then points each described column at its buffer in data_ and its indicator in
 * nulls_, and Read decodes a fetched row by the described type. For parameters, Bind rewrites each
 * variable's type, length and buffer to suit the value. Every read of a buffer goes through
 * LoadValue or LoadText, which compare the bytes needed with the buffer's size first.
 */
#include "platform/firebird/sqlda.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/text/cp1250.h"

namespace platform::db::fb {
namespace {

template <typename T>
T Load(const char* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

template <typename T>
void Store(char* data, T value) {
  std::memcpy(data, &value, sizeof value);
}

// The size of the buffer a variable needs for the length the server described: varying texts
// keep their length in front.
std::size_t DescribedSize(const XSQLVAR& var, int i) {
  if (var.sqllen < 0) {
    throw DbError("Variable " + std::to_string(i) + " is described with a negative length (" +
                  std::to_string(var.sqllen) + ")");
  }
  // Bit 0 of sqltype is the nullable flag, so it is masked off before the type is compared; a
  // varying text of sqllen 10 needs 12 bytes.
  const bool varying = (var.sqltype & ~1) == SQL_VARYING;
  return static_cast<std::size_t>(var.sqllen) + (varying ? sizeof(ISC_SHORT) : 0);
}

DateTime FromTm(const std::tm& t) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

Value ScaledInteger(std::int64_t n, int scale) {
  if (scale == 0) return n;
  // A negative scale moves the decimal point left: 12345 with scale -2 is divided by 100, giving
  // 123.45.
  return static_cast<double>(n) / std::pow(10.0, -scale);
}

}  // namespace

// The descriptor's length is rounded up to whole max_align_t units, so the XSQLDA sits on aligned,
// zeroed memory. data_ and nulls_ get one entry per variable and are never resized, so the
// indicator pointers handed to the client stay valid.
Sqlda::Sqlda(int count)
    : memory_((XSQLDA_LENGTH(count) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)),
      data_(count),
      nulls_(count) {
  get()->version = SQLDA_VERSION1;
  get()->sqln = static_cast<ISC_SHORT>(count);
}

char* Sqlda::Buffer(int i, size_t size) {
  // A zero size still gets one zeroed byte, so the variable is given a real address.
  data_[i].assign(size == 0 ? 1 : size, 0);
  return data_[i].data();
}

XSQLVAR& Sqlda::Var(int i) {
  CheckIndex(i);
  return get()->sqlvar[i];
}

const XSQLVAR& Sqlda::Var(int i) const {
  CheckIndex(i);
  return get()->sqlvar[i];
}

void Sqlda::CheckIndex(int i) const {
  if (i < 0 || i >= Room()) {
    throw DbError("Variable " + std::to_string(i) + " lies outside the " + std::to_string(Room()) +
                  " variables made room for");
  }
}

void Sqlda::AllocateColumns() {
  // Checked before any sqlvar is touched, because the descriptor has entries only for Room()
  // variables.
  if (Described() > Room()) {
    throw DbError("The statement was described with " + std::to_string(Described()) +
                  " columns, more than the " + std::to_string(Room()) + " made room for");
  }
  for (int i = 0; i < Described(); ++i) {
    XSQLVAR& var = Var(i);
    var.sqldata = Buffer(i, DescribedSize(var, i));
    var.sqlind = &nulls_[i];
  }
}

std::string Sqlda::ColumnName(int i) const {
  const XSQLVAR& var = Var(i);
  if (var.aliasname_length < 0 ||
      static_cast<std::size_t>(var.aliasname_length) > sizeof var.aliasname) {
    throw DbError("The name of column " + std::to_string(i) + " is described with " +
                  std::to_string(var.aliasname_length) + " bytes, more than its field holds");
  }
  return UpperAscii(std::string_view(var.aliasname, var.aliasname_length));
}

template <typename T>
T Sqlda::LoadValue(int i, std::size_t offset) const {
  if (data_[i].size() < offset + sizeof(T)) {
    throw DbError("Column " + std::to_string(i) + " is described with " +
                  std::to_string(Var(i).sqllen) + " bytes, too few for its type");
  }
  return Load<T>(data_[i].data() + offset);
}

std::string Sqlda::LoadText(int i, std::size_t offset, std::int64_t length) const {
  // For varying texts the length comes from the row itself, so it is checked against what the
  // buffer holds after the offset.
  if (length < 0 || static_cast<std::size_t>(length) > data_[i].size() - offset) {
    throw DbError("Column " + std::to_string(i) + " holds a text of " + std::to_string(length) +
                  " bytes, which does not fit its " + std::to_string(Var(i).sqllen) +
                  "-byte buffer");
  }
  return std::string(data_[i].data() + offset, static_cast<std::size_t>(length));
}

Value Sqlda::Read(int i, const BlobReader& readBlob) const {
  const XSQLVAR& var = Var(i);
  // An odd sqltype marks a nullable variable, whose indicator is negative when the value is Null.
  if ((var.sqltype & 1) && *var.sqlind < 0) return Null{};
  std::tm t{};
  switch (var.sqltype & ~1) {
    case SQL_TEXT:
      return LoadText(i, 0, var.sqllen);
    case SQL_VARYING:
      return LoadText(i, sizeof(ISC_SHORT), LoadValue<ISC_SHORT>(i));
    case SQL_SHORT:
      return ScaledInteger(LoadValue<ISC_SHORT>(i), var.sqlscale);
    case SQL_LONG:
      return ScaledInteger(LoadValue<ISC_LONG>(i), var.sqlscale);
    case SQL_INT64:
      return ScaledInteger(LoadValue<ISC_INT64>(i), var.sqlscale);
    case SQL_BOOLEAN:
      return std::int64_t{LoadValue<FB_BOOLEAN>(i) != 0};
    case SQL_FLOAT:
      return double{LoadValue<float>(i)};
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return LoadValue<double>(i);
    case SQL_TIMESTAMP: {
      const auto stamp = LoadValue<ISC_TIMESTAMP>(i);
      isc_decode_timestamp(&stamp, &t);
      return FromTm(t);
    }
    case SQL_TYPE_DATE: {
      const auto date = LoadValue<ISC_DATE>(i);
      isc_decode_sql_date(&date, &t);
      return FromTm(t);
    }
    case SQL_TYPE_TIME: {
      const auto time = LoadValue<ISC_TIME>(i);
      isc_decode_sql_time(&time, &t);
      // A time of day has no date, so year, month and day are 0.
      return DateTime{0, 0, 0, t.tm_hour, t.tm_min, t.tm_sec};
    }
    case SQL_BLOB:
      return readBlob(LoadValue<ISC_QUAD>(i));
    case SQL_NULL:
      return Null{};
    default:
      throw DbError("Column '" + ColumnName(i) + "' has a type that is not supported (" +
                    std::to_string(var.sqltype & ~1) + ")");
  }
}

void Sqlda::Bind(int i, const Value& value) {
  XSQLVAR& var = Var(i);
  nulls_[i] = 0;
  var.sqlind = &nulls_[i];
  // Bound values carry no scale and are always marked nullable, so the indicator alone decides
  // Null.
  var.sqlscale = 0;
  if (std::holds_alternative<Null>(value)) {
    // Keeps the described type; only the indicator says Null.
    var.sqldata = Buffer(i, DescribedSize(var, i));
    var.sqltype |= 1;
    nulls_[i] = -1;
  } else if (const auto* n = std::get_if<std::int64_t>(&value)) {
    // Values within 32 bits go as SQL_LONG in four bytes; 3000000000 exceeds INT32_MAX and goes as
    // SQL_INT64 in eight.
    const bool small = *n >= INT32_MIN && *n <= INT32_MAX;
    var.sqltype = (small ? SQL_LONG : SQL_INT64) | 1;
    var.sqllen = small ? sizeof(ISC_LONG) : sizeof(ISC_INT64);
    var.sqldata = Buffer(i, var.sqllen);
    if (small) {
      Store(var.sqldata, static_cast<ISC_LONG>(*n));
    } else {
      Store(var.sqldata, static_cast<ISC_INT64>(*n));
    }
  } else if (const auto* d = std::get_if<double>(&value)) {
    var.sqltype = SQL_DOUBLE | 1;
    var.sqllen = sizeof(double);
    var.sqldata = Buffer(i, var.sqllen);
    Store(var.sqldata, *d);
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    // The limit keeps the length within ISC_SHORT, to which sqllen is cast below.
    if (s->size() > 32765) throw DbError("Parameter text too long");
    // A text parameter keeps the character set the statement described for it (the
    // connection's), so its Windows-1250 bytes are stored as they are.
    if ((var.sqltype & ~1) != SQL_TEXT && (var.sqltype & ~1) != SQL_VARYING) var.sqlsubtype = 0;
    var.sqltype = SQL_TEXT | 1;
    var.sqllen = static_cast<ISC_SHORT>(s->size());
    var.sqldata = Buffer(i, s->size());
    std::memcpy(var.sqldata, s->data(), s->size());
  } else {
    const auto& dt = std::get<DateTime>(value);
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so month 1 becomes tm_mon 0 and year 1900
    // becomes tm_year 0.
    t.tm_year = dt.year - 1900;
    t.tm_mon = dt.month - 1;
    t.tm_mday = dt.day;
    t.tm_hour = dt.hour;
    t.tm_min = dt.minute;
    t.tm_sec = dt.second;
    ISC_TIMESTAMP stamp;
    isc_encode_timestamp(&t, &stamp);
    var.sqltype = SQL_TIMESTAMP | 1;
    var.sqllen = sizeof stamp;
    var.sqldata = Buffer(i, sizeof stamp);
    Store(var.sqldata, stamp);
  }
}

}  // namespace platform::db::fb
