#include "server/receipt_composition.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/text/cp1250.h"
#include "platform/text/str_to_int.h"
#include "platform/text/visible_text.h"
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

// Moves the query to the order's row; an order that does not exist cannot be printed.
void OpenOrderRow(platform::db::DataSet& query, const std::string& sql, std::int32_t ordersId) {
  query.SetSql(sql);
  query.SetParam("orders_id", std::int64_t{ordersId});
  query.Open();
  if (query.Eof()) throw ReceiptDataError("brak zam\xF3wienia w tabeli orders");
}

std::string NumberText(double value) {
  return std::isfinite(value) ? printer::DecimalText15(value) : std::to_string(value);
}

// A number of the receipt as the printer takes it (a signed 32-bit integer); a value too large
// for that is bad order data, said with the value: "kwota 30000000 za duża dla drukarki" (an
// amount) or "rabat ... za duży dla drukarki" (a discount).
template <typename Convert>
std::int32_t PrinterNumber(double value, bool discount, Convert convert) {
  try {
    return convert(value);
  } catch (const platform::ConversionError&) {
    const char* const what = discount ? "rabat " : "kwota ";
    const char* const tooLarge = discount ? " za du\xBFy dla drukarki"
                                          : " za du\xBF"
                                            "a dla drukarki";
    throw ReceiptDataError(what + NumberText(value) + tooLarge);
  }
}

std::int32_t AmountHundredths(double value) {
  return PrinterNumber(value, false, Hundredths);
}
std::int32_t DiscountHundredths(double value) {
  return PrinterNumber(value, true, Hundredths);
}

// Reads and converts everything the receipt needs, on the job's query data set.
class ReceiptReader {
 public:
  ReceiptReader(PrintJobContext& job, std::int32_t ordersId, const Settings& settings,
                const VatRates& vat)
      : job_(job),
        ordersId_(ordersId),
        settings_(settings),
        vat_(vat),
        model_(StepsFor(job.PrinterModel())),
        grouping_(ArticleGroupingFor(settings)),
        query_(job.dataSet(kQueryDataSet)) {}

  ReceiptPlan Read() {
    ReceiptPlan plan;
    plan.PersonId = ReadPersonId();
    OpenArticleQuery(query_, grouping_, ordersId_);
    double total = 0;
    for (; !query_.Eof(); query_.Next()) {
      plan.rows.push_back(ReadRow());
      if (plan.rows.back().amount > 0) total += plan.rows.back().amount;
    }
    query_.Close();
    plan.BillDiscount = ReadBillDiscount();
    plan.total = PrinterNumber(total, false, [this](double amount) {
      return printer::AmountToHundredths(amount, settings_.RoundingThreshold);
    });
    // The drawer opens before the start (which only a first row brings) or after the end.
    if ((model_.drawerBefore && !plan.rows.empty()) || model_.elzab) {
      plan.OperatorRight =
          oddajprawo(job_.transaction(), kDrawerRightsGroup, kDrawerRight, plan.PersonId);
    }
    return plan;
  }

 private:
  std::int32_t ReadPersonId() {
    OpenOrderRow(query_,
                 "select operator_id, deliverer_id from orders where orders_id = :orders_id",
                 ordersId_);
    const platform::db::Field deliverer = query_.FieldByName("deliverer_id");
    if (!deliverer.IsNull() && deliverer.AsInteger() > 0) return deliverer.AsInteger();
    return query_.FieldByName("operator_id").AsInteger();
  }

  double NumberField(const char* name) const { return query_.FieldByName(name).AsFloat(); }

  ReceiptRow ReadRow() const {
    ReceiptRow row;
    row.vatId = query_.FieldByName("vat_id").AsInteger();
    // The rate table holds the ids 1 to 10: another id has no known percent, and booking the
    // line under a guessed rate would be a wrong fiscal record.
    if (row.vatId < 1 || row.vatId > kMaxVatId) {
      throw ReceiptDataError("stawka VAT o identyfikatorze " + std::to_string(row.vatId) +
                             " spoza zakresu 1.." + std::to_string(kMaxVatId));
    }
    row.amount = RowAmount();
    if (row.amount > 0) ReadLine(row);
    return row;
  }

  double RowAmount() const {
    const int threshold = settings_.RoundingThreshold;
    if (grouping_ == ArticleGrouping::kByVat) {
      return printer::LineAmount(NumberField("ora_price"), 1, 0, threshold);
    }
    return printer::LineAmount(NumberField("ora_price"), NumberField("ora_num"),
                               NumberField("ora_discount"), threshold);
  }

  // The line of a row that gets one: what is sent and what is logged.
  void ReadLine(ReceiptRow& row) const {
    row.price = AmountHundredths(NumberField("ora_price"));
    if (grouping_ == ArticleGrouping::kByVat) {
      // One line per rate: its name tells the percent, and it counts once.
      row.name =
          kMergedLineName + std::to_string(vat_.VatPercent[static_cast<std::size_t>(row.vatId)]);
      row.quantity = model_.korval ? "1000" : "1";
      row.logQuantity = "1";
      return;
    }
    row.name = query_.FieldByName("ora_name").AsString();
    const double quantity = NumberField("ora_num");
    row.quantity = printer::DecimalText15(model_.korval ? quantity * 1000 : quantity);
    row.logQuantity = WholeNumberText(quantity);
    if (model_.lineDiscount) row.discount = DiscountHundredths(NumberField("ora_discount"));
  }

  std::int32_t ReadBillDiscount() {
    OpenOrderRow(query_, "select orders_discount as rab from orders where orders_id = :orders_id",
                 ordersId_);
    const double rab = query_.FieldByName("rab").AsFloat();
    query_.Close();
    const std::int32_t discount =
        model_.elzab ? PrinterNumber(rab, true, WholeNumber) : DiscountHundredths(rab);
    // The printer takes a discount of 0 or more; a negative one would reach it as a huge number.
    if (discount < 0) throw ReceiptDataError("ujemny rabat od rachunku");
    return discount;
  }

  PrintJobContext& job_;
  const std::int32_t ordersId_;
  const Settings& settings_;
  const VatRates& vat_;
  const ModelSteps model_;
  const ArticleGrouping grouping_;
  platform::db::DataSet& query_;
};

// Sends the receipt of a plan; touches no database.
class ReceiptSender {
 public:
  ReceiptSender(PrintJobContext& job, const ReceiptPlan& plan, const ReceiptInputs& inputs)
      : job_(job),
        plan_(plan),
        in_(inputs),
        model_(StepsFor(job.PrinterModel())),
        letters_(job.PrinterModel(), inputs.vat, inputs.printerRates) {}

  ReceiptEnd Run() {
    LineNo_ = model_.korval ? 1 : 0;
    // Frames count from here (a receipt without a start command begins with its first line);
    // the start moves this past the drawer that may come before it.
    failedBeforeReceipt_ = job_.link().FailedFrameWrites();
    for (const ReceiptRow& row : plan_.rows) {
      switch (TakeRow(row)) {
        case RowOutcome::kTaken:
          break;
        case RowOutcome::kMissingRate:
          MissingRateExit(job_.link(), job_.log(), in_.popup, in_.OrdersId, job_.PortNo(),
                          letters_.Percent());
          job_.SetReceiptOpen(false);
          return ReceiptEnd::kMissingRate;
        case RowOutcome::kStopped:
          return ReceiptEnd::kStopped;
      }
    }
    const std::optional<std::uint64_t> failedAtEnd = EndTheReceipt();
    if (!failedAtEnd) return ReceiptEnd::kStopped;
    return *failedAtEnd == failedBeforeReceipt_ ? ReceiptEnd::kComposed : ReceiptEnd::kFramesLost;
  }

 private:
  enum class RowOutcome { kTaken, kMissingRate, kStopped };

  // The row steps.
  RowOutcome TakeRow(const ReceiptRow& row) {
    if (LineNo_ == 0) {
      if (job_.Stopped()) return RowOutcome::kStopped;
      StartReceipt();
    }
    job_.log().Line("-tr ln:1");
    if (!letters_.TakeRow(row.vatId)) return RowOutcome::kMissingRate;
    if (row.amount <= 0) return RowOutcome::kTaken;
    CommandPause();
    if (job_.Stopped()) return RowOutcome::kStopped;
    SendLine(row);
    // A "KORVAL" receipt has no start command: its first line opens it.
    job_.SetReceiptOpen(true);
    // The name comes from the database: its control bytes show, they do not act.
    job_.log().Line("  " + std::to_string(in_.OrdersId) + "-" + platform::VisibleText(row.name) +
                    "|" + row.logQuantity);
    ++LineNo_;
    return RowOutcome::kTaken;
  }

  void StartReceipt() {
    job_.log().Line("-tr start");
    if (model_.drawerBefore) OpenDrawerUnlessRightHeld();
    failedBeforeReceipt_ = job_.link().FailedFrameWrites();
    printer::BeginReceipt(job_.link());
    job_.SetReceiptOpen(true);
    if (model_.elzab) job_.clock().Sleep(kElzabStartPauseMs);
    LineNo_ = 1;
  }

  void OpenDrawerUnlessRightHeld() {
    if (plan_.OperatorRight != "T") printer::OpenDrawer(job_.link());
  }

  void SendLine(const ReceiptRow& row) {
    const char letter = letters_.RateLetter();
    if (model_.lineDiscount) {
      printer::SendReceiptLineDiscount(job_.link(), row.name, row.quantity, letter, row.price,
                                       row.discount);
    } else {
      printer::SendReceiptLine(job_.link(), row.name, row.quantity, letter, row.price);
    }
  }

  // Ends the receipt and gives the link's count of failed frame writes at its end, before the
  // drawer that follows it; nothing when a stop came before the end went out.
  std::optional<std::uint64_t> EndTheReceipt() {
    CommandPause();
    if (model_.korval) job_.clock().Sleep(kKorvalEndPauseMs);
    if (!printer::EndReceipt(job_.link(), static_cast<std::uint32_t>(plan_.total),
                             static_cast<std::uint32_t>(plan_.BillDiscount))) {
      return std::nullopt;
    }
    job_.SetReceiptOpen(false);
    const std::uint64_t failed = job_.link().FailedFrameWrites();
    if (model_.elzab) OpenDrawerUnlessRightHeld();
    return failed;
  }

  void CommandPause() {
    if (in_.settings.CommandDelay > 0) job_.clock().Sleep(in_.settings.CommandDelay);
  }

  PrintJobContext& job_;
  const ReceiptPlan& plan_;
  const ReceiptInputs& in_;
  const ModelSteps model_;
  RateLetters letters_;
  int LineNo_ = 0;
  std::uint64_t failedBeforeReceipt_ = 0;
};

}  // namespace

ReceiptPlan ReadReceipt(PrintJobContext& job, std::int32_t OrdersId, const Settings& settings,
                        const VatRates& vat) {
  return ReadingReceiptData([&] { return ReceiptReader(job, OrdersId, settings, vat).Read(); });
}

ReceiptEnd SendReceipt(PrintJobContext& job, const ReceiptPlan& plan, const ReceiptInputs& inputs) {
  return ReceiptSender(job, plan, inputs).Run();
}

ReceiptEnd ComposeReceipt(PrintJobContext& job, const ReceiptInputs& inputs) {
  const ReceiptPlan plan = ReadReceipt(job, inputs.OrdersId, inputs.settings, inputs.vat);
  return SendReceipt(job, plan, inputs);
}

}  // namespace server
