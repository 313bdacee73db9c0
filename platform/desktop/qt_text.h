#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// Program text is Windows-1250; Qt shows Unicode. Every Windows-1250 byte becomes exactly one
// UTF-16 unit, so positions in the QString are byte positions in the program text.
QString QtText(std::string_view cp1250);
std::string Cp1250Text(const QString& text);

}  // namespace platform
