/*
 * Looks up errno texts through strerror_l, using one C locale created on the first call.
 */
#include "platform/text/system_error_text.h"

#include <locale.h>

#include <cstring>

namespace platform {

std::string SystemErrorText(int error) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strerror_l(error, cLocale);
}

}  // namespace platform
