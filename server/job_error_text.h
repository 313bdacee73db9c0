#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace server {

// "Zamówienie N nie może być wydrukowane: <reason>" (Windows-1250): an order whose data cannot
// make a receipt. The reason may quote the order's data: its bytes below 20h show in caret
// notation.
std::string BadOrderText(std::int32_t ordersId, const std::string& reason);

// What the operator is told of an error that ended an order's receipt: BadOrderText for bad order
// data (ReceiptDataError), else "Zamówienie N: " and the error's message.
std::string JobErrorText(std::int32_t ordersId, const std::exception& error);

}  // namespace server
