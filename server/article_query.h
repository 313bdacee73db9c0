#pragma once

#include <cstdint>
#include <string>

#include "platform/firebird/database.h"
#include "server/settings.h"

namespace server {

// The article query of a fiscal receipt. Stateless; the data set belongs to the caller's thread.

// How the article rows of an order become receipt lines.
enum class ArticleGrouping {
  kByVat,   // one line per VAT rate: the summed ora_sum_rap read back as ora_price, and vat_id
  kByItem,  // one line per name, rate, unit price and discount: the summed ora_num
  kNone,    // one line per article row, in ora_id order
};

// MergeByVat is tested first and wins over MergeItems.
ArticleGrouping ArticleGroupingFor(const Settings& settings);

// The select of the order's articles that are not voided, with every value a parameter.
const std::string& ArticleQuerySql(ArticleGrouping grouping);

// Runs the article query of the order on the data set; its first row, if any, is current.
void OpenArticleQuery(platform::db::DataSet& query, ArticleGrouping grouping,
                      std::int32_t ordersId);

}  // namespace server
