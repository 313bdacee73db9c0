#pragma once

#include <cstddef>
#include <cstdint>

#include "server/vat_rates.h"

namespace server {

// Ids 1 to 5 at 23, 8, 5, 0 and 0 percent, id 4 exempt; id 6 at 7, id 7 at 6 percent.
inline VatRates SampleRates() {
  VatRates rates;
  const std::uint8_t percents[] = {23, 8, 5, 0, 0, 7, 6};
  for (std::size_t id = 1; id <= 7; ++id) rates.VatPercent[id] = percents[id - 1];
  rates.ExemptVatId = 4;
  return rates;
}

}  // namespace server
