#include "server/receipt_composition.h"

#include <stdexcept>
#include <string>

#include "platform/text/cp1250.h"
#include "printer/receipt_commands.h"
#include "printer/rounding.h"
#include "server/article_query.h"
#include "server/operator_right.h"
#include "server/rate_letters.h"
#include "server/receipt_numbers.h"

namespace server {
namespace {

constexpr int kElzabStartPauseMs = 1000;
constexpr int kKorvalEndPauseMs = 1000;

// "Usługa gastronomiczana " (Windows-1250): the name of a line merged by VAT rate, followed by
// the rate's percent.
const char* const kMergedLineName = "Us\xB3uga gastronomiczana ";

// What the printer model changes in the composition.
struct ModelSteps {
  bool korval = false;        // no receipt start, quantities in thousandths, a pause before the end
  bool drawerBefore = false;  // the person's right is read and the drawer opened before the start
  bool elzab = false;  // a pause after the start, a whole-percent bill discount, the drawer after
  bool lineDiscount = false;  // "POSNET3": every line carries its line discount
};

ModelSteps StepsFor(const std::string& printerModel) {
  const std::string model = platform::UpperAscii(printerModel);
  ModelSteps steps;
  steps.korval = model == "KORVAL";
  steps.elzab = model == "ELZAB" || model == "ELZAB1";
  steps.lineDiscount = model == "POSNET3";
  steps.drawerBefore = steps.elzab || model == "POSNET" || model == "POSNET1" ||
                       model == "POSNET2" || model == "EMAR" || model == "EMAR2";
  return steps;
}

// One receipt line as the printer gets it and the log shows it.
struct ReceiptLine {
  std::string name;
  std::string quantity;     // as sent
  std::string logQuantity;  // as logged
  std::int32_t price = 0;   // hundredths
  std::int32_t discount = 0;
};

// Moves the query to the order's row; an order that does not exist ends the job.
void OpenOrderRow(platform::db::DataSet& query, const std::string& sql, std::int32_t ordersId) {
  query.SetSql(sql);
  query.SetParam("orders_id", std::int64_t{ordersId});
  query.Open();
  if (query.Eof()) throw std::runtime_error("Order " + std::to_string(ordersId) + " not found");
}

class Composition {
 public:
  Composition(PrintJobContext& job, const ReceiptInputs& inputs)
      : job_(job),
        in_(inputs),
        model_(StepsFor(job.PrinterModel())),
        grouping_(ArticleGroupingFor(inputs.settings)),
        letters_(job.PrinterModel(), inputs.vat, inputs.printerRates),
        query_(job.dataSet(kQueryDataSet)) {}

  ReceiptEnd Run() {
    LineNo_ = model_.korval ? 1 : 0;
    PersonId_ = ReadPersonId();
    OpenArticleQuery(query_, grouping_, in_.OrdersId);
    for (; !query_.Eof(); query_.Next()) {
      if (!TakeRow()) {
        MissingRateExit(job_.link(), in_.popup, letters_.Percent());
        return ReceiptEnd::kMissingRate;
      }
    }
    EndTheReceipt();
    return ReceiptEnd::kComposed;
  }

 private:
  std::int32_t ReadPersonId() {
    OpenOrderRow(query_,
                 "select operator_id, deliverer_id from orders where orders_id = :orders_id",
                 in_.OrdersId);
    const platform::db::Field deliverer = query_.FieldByName("deliverer_id");
    if (!deliverer.IsNull() && deliverer.AsInteger() > 0) return deliverer.AsInteger();
    return query_.FieldByName("operator_id").AsInteger();
  }

  // The row steps; false when the row's rate is missing in the printer.
  bool TakeRow() {
    if (LineNo_ == 0) StartReceipt();
    job_.log().Line("-tr ln:1");
    if (!letters_.TakeRow(query_.FieldByName("vat_id").AsInteger())) return false;
    const double amount = RowAmount();
    if (amount <= 0) return true;
    const ReceiptLine line = ReadLine();
    CommandPause();
    SendLine(line);
    job_.log().Line("  " + std::to_string(in_.OrdersId) + "-" + line.name + "|" + line.logQuantity);
    ReceiptTotal_ += amount;
    ++LineNo_;
    return true;
  }

  void StartReceipt() {
    job_.log().Line("-tr start");
    if (model_.drawerBefore) OpenDrawerUnlessRightHeld();
    printer::BeginReceipt(job_.link());
    if (model_.elzab) job_.clock().Sleep(kElzabStartPauseMs);
    LineNo_ = 1;
  }

  void OpenDrawerUnlessRightHeld() {
    const std::string OperatorRight =
        oddajprawo(job_.transaction(), kDrawerRightsGroup, kDrawerRight, PersonId_);
    if (OperatorRight != "T") printer::OpenDrawer(job_.link());
  }

  double NumberField(const char* name) const { return query_.FieldByName(name).AsFloat(); }

  double RowAmount() const {
    const int threshold = in_.settings.RoundingThreshold;
    if (grouping_ == ArticleGrouping::kByVat) {
      return printer::LineAmount(NumberField("ora_price"), 1, 0, threshold);
    }
    return printer::LineAmount(NumberField("ora_price"), NumberField("ora_num"),
                               NumberField("ora_discount"), threshold);
  }

  ReceiptLine ReadLine() const {
    ReceiptLine line;
    line.price = Hundredths(NumberField("ora_price"));
    if (grouping_ == ArticleGrouping::kByVat) {
      // One line per rate: its name tells the percent, and it counts once.
      line.name = kMergedLineName + std::to_string(letters_.Percent());
      line.quantity = model_.korval ? "1000" : "1";
      line.logQuantity = "1";
      return line;
    }
    line.name = query_.FieldByName("ora_name").AsString();
    const double quantity = NumberField("ora_num");
    line.quantity = printer::DecimalText15(model_.korval ? quantity * 1000 : quantity);
    line.logQuantity = WholeNumberText(quantity);
    if (model_.lineDiscount) line.discount = Hundredths(NumberField("ora_discount"));
    return line;
  }

  void SendLine(const ReceiptLine& line) {
    const char letter = letters_.RateLetter();
    if (model_.lineDiscount) {
      printer::SendReceiptLineDiscount(job_.link(), line.name, line.quantity, letter, line.price,
                                       line.discount);
    } else {
      printer::SendReceiptLine(job_.link(), line.name, line.quantity, letter, line.price);
    }
  }

  std::int32_t ReadBillDiscount() {
    OpenOrderRow(query_, "select orders_discount as rab from orders where orders_id = :orders_id",
                 in_.OrdersId);
    const double rab = query_.FieldByName("rab").AsFloat();
    const std::int32_t discount = model_.elzab ? WholeNumber(rab) : Hundredths(rab);
    // The printer takes a discount of 0 or more; a negative one would reach it as a huge number.
    if (discount < 0) {
      throw std::runtime_error("Order " + std::to_string(in_.OrdersId) +
                               " has a negative bill discount");
    }
    return discount;
  }

  void EndTheReceipt() {
    const std::int32_t BillDiscount = ReadBillDiscount();
    const std::int32_t total =
        printer::AmountToHundredths(ReceiptTotal_, in_.settings.RoundingThreshold);
    CommandPause();
    if (model_.korval) job_.clock().Sleep(kKorvalEndPauseMs);
    printer::EndReceipt(job_.link(), static_cast<std::uint32_t>(total),
                        static_cast<std::uint32_t>(BillDiscount));
    if (model_.elzab) OpenDrawerUnlessRightHeld();
  }

  void CommandPause() {
    if (in_.settings.CommandDelay > 0) job_.clock().Sleep(in_.settings.CommandDelay);
  }

  PrintJobContext& job_;
  const ReceiptInputs& in_;
  const ModelSteps model_;
  const ArticleGrouping grouping_;
  RateLetters letters_;
  platform::db::DataSet& query_;
  int LineNo_ = 0;
  double ReceiptTotal_ = 0;
  std::int32_t PersonId_ = 0;
};

}  // namespace

ReceiptEnd ComposeReceipt(PrintJobContext& job, const ReceiptInputs& inputs) {
  return Composition(job, inputs).Run();
}

}  // namespace server
