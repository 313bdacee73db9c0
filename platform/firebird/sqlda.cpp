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

DateTime FromTm(const std::tm& t) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

Value ScaledInteger(std::int64_t n, int scale) {
  if (scale == 0) return n;
  return static_cast<double>(n) / std::pow(10.0, -scale);
}

}  // namespace

Sqlda::Sqlda(int count)
    : memory_((XSQLDA_LENGTH(count) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)),
      data_(count),
      nulls_(count) {
  get()->version = SQLDA_VERSION1;
  get()->sqln = static_cast<ISC_SHORT>(count);
}

char* Sqlda::Buffer(int i, size_t size) {
  data_[i].assign(size == 0 ? 1 : size, 0);
  return data_[i].data();
}

void Sqlda::AllocateColumns() {
  for (int i = 0; i < Described(); ++i) {
    XSQLVAR& var = Var(i);
    const bool varying = (var.sqltype & ~1) == SQL_VARYING;
    var.sqldata = Buffer(i, var.sqllen + (varying ? sizeof(ISC_SHORT) : 0));
    var.sqlind = &nulls_[i];
  }
}

std::string Sqlda::ColumnName(int i) const {
  const XSQLVAR& var = Var(i);
  return UpperAscii(std::string_view(var.aliasname, var.aliasname_length));
}

Value Sqlda::Read(int i, const BlobReader& readBlob) const {
  const XSQLVAR& var = Var(i);
  if ((var.sqltype & 1) && *var.sqlind < 0) return Null{};
  const char* data = var.sqldata;
  std::tm t{};
  switch (var.sqltype & ~1) {
    case SQL_TEXT:
      return std::string(data, var.sqllen);
    case SQL_VARYING:
      return std::string(data + sizeof(ISC_SHORT), Load<ISC_SHORT>(data));
    case SQL_SHORT:
      return ScaledInteger(Load<ISC_SHORT>(data), var.sqlscale);
    case SQL_LONG:
      return ScaledInteger(Load<ISC_LONG>(data), var.sqlscale);
    case SQL_INT64:
      return ScaledInteger(Load<ISC_INT64>(data), var.sqlscale);
    case SQL_BOOLEAN:
      return std::int64_t{Load<FB_BOOLEAN>(data) != 0};
    case SQL_FLOAT:
      return double{Load<float>(data)};
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return Load<double>(data);
    case SQL_TIMESTAMP: {
      const auto stamp = Load<ISC_TIMESTAMP>(data);
      isc_decode_timestamp(&stamp, &t);
      return FromTm(t);
    }
    case SQL_TYPE_DATE: {
      const auto date = Load<ISC_DATE>(data);
      isc_decode_sql_date(&date, &t);
      return FromTm(t);
    }
    case SQL_TYPE_TIME: {
      const auto time = Load<ISC_TIME>(data);
      isc_decode_sql_time(&time, &t);
      return DateTime{0, 0, 0, t.tm_hour, t.tm_min, t.tm_sec};
    }
    case SQL_BLOB:
      return readBlob(Load<ISC_QUAD>(data));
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
  var.sqlscale = 0;
  if (std::holds_alternative<Null>(value)) {
    // Keeps the described type; only the indicator says Null.
    const bool varying = (var.sqltype & ~1) == SQL_VARYING;
    var.sqldata = Buffer(i, var.sqllen + (varying ? sizeof(ISC_SHORT) : 0));
    var.sqltype |= 1;
    nulls_[i] = -1;
  } else if (const auto* n = std::get_if<std::int64_t>(&value)) {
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
