/*
 * Looks up one right of an operator's user group with a query on a data set of its own, with every
 * value bound as a parameter.
 */
#include "server/operator_right.h"

namespace server {
namespace {

const char* const kRightQuery =
    "select pos_d_uprawnienia.* from operator left join pos_d_uprawnienia on "
    "operator.grpuzy_id = pos_d_uprawnienia.grpuzy_id where operator.operator_id = :operator_id "
    "and pos_d_uprawnienia.grupyupr_id = :grupyupr_id and pos_d_uprawnienia.tupr_id = :tupr_id";

}  // namespace

std::string oddajprawo(platform::db::Transaction& transaction, std::int32_t GrupyUprId,
                       std::int32_t TuprId, std::int32_t OperatorId) {
  const auto query = transaction.NewDataSet();
  query->SetSql(kRightQuery);
  query->SetParam("operator_id", std::int64_t{OperatorId});
  query->SetParam("grupyupr_id", std::int64_t{GrupyUprId});
  query->SetParam("tupr_id", std::int64_t{TuprId});
  query->Open();
  // "F" is the answer when no row matches or upr_value is Null; only the first row is read.
  std::string right = "F";
  if (!query->Eof()) {
    const platform::db::Field value = query->FieldByName("upr_value");
    if (!value.IsNull()) right = value.AsString();
  }
  // An exception from the query passes out before this Close.
  query->Close();
  return right;
}

}  // namespace server
