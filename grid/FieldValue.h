// The value of one field in one row, converted to what its kind holds:
//   NULL                   std::monostate (any kind)
//   dtBoolean              bool
//   integer kinds          std::int64_t
//   dtSingle, dtDouble     double
//   dtCurrency             Currency (4 implied fraction digits)
//   dtBCD, dtFmtBCD        Decimal (exact decimal text, or not convertible)
//   date and time kinds    DateTime
//   text kinds             std::string (UTF-8, exactly as stored)
//   byte kinds             Bytes
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "grid/DateTime.h"

namespace grid {

struct Currency {
  std::int64_t scaled = 0;  // value * 10000
  bool operator==(const Currency&) const = default;
};

struct Decimal {
  std::string text;       // plain decimal text (see DecimalText.h)
  bool overflow = false;  // the stored value could not be made a decimal
  bool operator==(const Decimal&) const = default;
};

using Bytes = std::vector<unsigned char>;

using FieldValue =
    std::variant<std::monostate, bool, std::int64_t, double, Currency, Decimal, DateTime, std::string, Bytes>;

inline bool IsNull(const FieldValue& v) noexcept { return std::holds_alternative<std::monostate>(v); }

}  // namespace grid
