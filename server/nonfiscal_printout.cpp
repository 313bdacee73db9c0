#include "server/nonfiscal_printout.h"

#include <vector>

#include "printer/report_commands.h"
#include "printer/rounding.h"

namespace server {
namespace {

constexpr std::int32_t kPrintoutNo = 25;
constexpr std::int32_t kArticleLine = 3;
constexpr std::int32_t kTotalLine = 4;
const char* const kNoPaymentForm = "KREDYT";

// The order id is always bound as a parameter.
const char* const kSelectOrder = "select * from orders where orders_id = :orders_id";
const char* const kSelectPayments =
    "select d_pay_payform.pay_id, d_pay_payform.ppf_kwota, D_PAYFORM.pay_name from d_pay_payform "
    "left join D_PAYFORM on D_PAYFORM.pay_id = d_pay_payform.pay_id "
    "where d_pay_payform.orders_id = :orders_id";
const char* const kSelectArticles =
    "select * from d_ord_articles join orders on d_ord_articles.ORDERS_ID = orders.orders_id "
    "where d_ord_articles.ORA_IS_ARTICLE = 1 and d_ord_articles.ORA_VOIDED = 0 "
    "and orders.orders_id = :orders_id order by ora_id";
const char* const kDeleteOrderRows = "delete from paragony where orders_id = :orders_id";

struct Article {
  double quantity;
  std::string name;
  double unitPrice;
};

struct OrderHead {
  double total = 0;
  std::string paymentName;
};

void OpenForOrder(platform::db::DataSet& query, const char* sql, std::int32_t OrdersId) {
  query.SetSql("");
  query.SetSql(sql);
  query.SetParam("orders_id", std::int64_t{OrdersId});
  query.Open();
}

// The first row's field, or `otherwise` when there is no row or the field is Null.
template <typename T, typename Read>
T FirstOr(platform::db::DataSet& query, const char* field, T otherwise, Read read) {
  if (query.Eof()) return otherwise;
  const platform::db::Field value = query.FieldByName(field);
  return value.IsNull() ? otherwise : read(value);
}

// The order's total and its first payment form's name. A failure keeps what was read so far: the
// printout goes on without them.
OrderHead ReadOrderHead(PrintJobContext& job, std::int32_t OrdersId) {
  OrderHead head;
  auto& query = job.dataSet(1);
  try {
    OpenForOrder(query, kSelectOrder, OrdersId);
    head.total = FirstOr(query, "orders_sum", 0.0, [](const auto& f) { return f.AsFloat(); });
    query.Close();
    OpenForOrder(query, kSelectPayments, OrdersId);
    head.paymentName = FirstOr(query, "pay_name", std::string(kNoPaymentForm),
                               [](const auto& f) { return f.AsString(); });
  } catch (const std::exception&) {
    job.log().Line(kNonFiscalFailedLine);
    if (job.transaction().Active()) job.transaction().Rollback();
  }
  return head;
}

// All articles are read and converted before the printout begins, so that a bad row ends the job
// before anything is printed and never leaves the printer inside an unfinished printout.
std::vector<Article> ReadArticles(PrintJobContext& job, std::int32_t OrdersId) {
  std::vector<Article> articles;
  auto& query = job.dataSet(0);
  OpenForOrder(query, kSelectArticles, OrdersId);
  for (; !query.Eof(); query.Next()) {
    articles.push_back({query.FieldByName("ora_num").AsFloat(),
                        query.FieldByName("ora_name").AsString(),
                        query.FieldByName("ora_price").AsFloat()});
  }
  query.Close();
  return articles;
}

void PrintOrder(printer::PrinterLink& link, std::int32_t OrdersId, const OrderHead& head,
                const std::vector<Article>& articles) {
  printer::NonFiscalBegin(link, kPrintoutNo);
  printer::NonFiscalLine255(link, kPrintoutNo);
  printer::NonFiscalLine254(link, kPrintoutNo);
  for (const Article& article : articles) {
    const std::string text = " " + printer::DecimalText15(article.quantity) + "x" + article.name;
    printer::NonFiscalTextLine(link, kPrintoutNo, kArticleLine, text, article.unitPrice);
  }
  printer::NonFiscalLine254(link, kPrintoutNo);
  printer::NonFiscalTextLine(link, kPrintoutNo, kTotalLine, printer::AmountText(head.total),
                             head.total);
  printer::NonFiscalLine255(link, kPrintoutNo);
  printer::NonFiscalEnd(link, kPrintoutNo, OrdersId, head.paymentName);
}

}  // namespace

void WydrukNIEFiskalny(PrintJobFrame& frame, std::int32_t OrdersId, std::int32_t PortNo,
                       const std::string& PrinterModel) {
  PrintJobSteps steps;
  steps.PortNo = PortNo;
  steps.PrinterModel = PrinterModel;
  steps.dataSetCount = 2;
  steps.work = [OrdersId](PrintJobContext& job) {
    const OrderHead head = ReadOrderHead(job, OrdersId);
    const std::vector<Article> articles = ReadArticles(job, OrdersId);
    // Every row of the order goes, of any kind and terminal: a queued receipt of it included. The
    // printout follows only when they went, so one row never gives two printouts.
    if (job.DeleteJobRows(kDeleteOrderRows, {{"orders_id", std::int64_t{OrdersId}}}, "") ==
        Deletion::kRemoved) {
      PrintOrder(job.link(), OrdersId, head, articles);
    }
    return JobEnd::kNormalEnd;
  };
  steps.endOrder = NormalEndOrder::kWaitThenClose;
  frame.Run(steps);
}

}  // namespace server
