#pragma once

#include <cstdint>
#include <string>

#include "platform/firebird/database.h"

namespace server {

// The rights group and the right that allow an operator to keep the cash drawer shut.
inline constexpr std::int32_t kDrawerRightsGroup = 1;
inline constexpr std::int32_t kDrawerRight = 7;

// The value of a right of the operator's user group (pos_d_uprawnienia.upr_value), read on a data
// set of its own in the given transaction: "F" when the value is Null or there is no such right.
// A query error passes to the caller. Used by the transaction's thread only.
std::string oddajprawo(platform::db::Transaction& transaction, std::int32_t GrupyUprId,
                       std::int32_t TuprId, std::int32_t OperatorId);

}  // namespace server
