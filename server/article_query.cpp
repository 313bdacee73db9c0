/*
 * Builds the article select of one order from a shared from-and-where tail and one of three heads,
 * then binds and opens it on the caller's data set. ArticleGroupingFor picks the grouping from
 * settings, ArticleQuerySql returns the matching static text, and OpenArticleQuery joins the two.
 */
#include "server/article_query.h"

namespace server {
namespace {

// Common tail of all three selects: every value in it is a named parameter that OpenArticleQuery
// binds.
const std::string kFromOrder =
    " from d_ord_articles join orders on orders.orders_id = d_ord_articles.ORDERS_ID"
    " where d_ord_articles.ORA_IS_ARTICLE = :is_article and d_ord_articles.ORA_VOIDED = :voided"
    " and orders.orders_id = :orders_id";

}  // namespace

ArticleGrouping ArticleGroupingFor(const Settings& settings) {
  if (settings.MergeByVat) return ArticleGrouping::kByVat;
  if (settings.MergeItems) return ArticleGrouping::kByItem;
  return ArticleGrouping::kNone;
}

const std::string& ArticleQuerySql(ArticleGrouping grouping) {
  // Function-local statics are built once, on the first call, and live for the whole program, so
  // the returned reference stays valid.
  static const std::string byVat =
      "select sum(d_ord_articles.ora_sum_rap) as ora_price, d_ord_articles.vat_id" + kFromOrder +
      " group by d_ord_articles.vat_id";
  static const std::string byItem =
      "select sum(d_ord_articles.ora_num) as ora_num, d_ord_articles.ora_name,"
      " d_ord_articles.vat_id, d_ord_articles.ora_price, d_ord_articles.ora_discount" +
      kFromOrder +
      " group by d_ord_articles.ora_name, d_ord_articles.vat_id, d_ord_articles.ora_price,"
      " d_ord_articles.ora_discount";
  static const std::string none = "select *" + kFromOrder + " order by d_ord_articles.ora_id";
  switch (grouping) {
    case ArticleGrouping::kByVat:
      return byVat;
    case ArticleGrouping::kByItem:
      return byItem;
    case ArticleGrouping::kNone:
      break;
  }
  return none;
}

void OpenArticleQuery(platform::db::DataSet& query, ArticleGrouping grouping,
                      std::int32_t ordersId) {
  query.SetSql(ArticleQuerySql(grouping));
  query.SetParam("is_article", std::int64_t{1});
  query.SetParam("voided", std::int64_t{0});
  query.SetParam("orders_id", std::int64_t{ordersId});
  query.Open();
}

}  // namespace server
