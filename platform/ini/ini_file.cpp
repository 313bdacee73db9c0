/*
 * Reads one section of an INI file line by line, matching names by upper-cased ASCII, and returns
 * its entries as trimmed name and value pairs; ReadIniValue looks a key up in that list.
 */
#include "platform/ini/ini_file.h"

#include <fstream>

#include "platform/text/cp1250.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  return UpperAscii(a) == UpperAscii(b);
}

// The section name of a header line "[name]", or nothing when the line is no header.
bool SectionHeader(std::string_view line, std::string_view& name) {
  if (line.empty() || line.front() != '[') return false;
  const auto close = line.find(']');
  // A header without a closing bracket takes the rest of the line, so "[Db" names the section
  // "Db".
  name = Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  return true;
}

}  // namespace

IniEntries ReadIniSection(const std::filesystem::path& file, std::string_view section) {
  IniEntries entries;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return entries;
  std::ifstream in(file, std::ios::binary);
  std::string raw;
  bool inSection = false;
  bool firstLine = true;
  while (std::getline(in, raw)) {
    std::string_view line = raw;
    // A UTF-8 byte order mark before the first line is dropped, and the carriage return of a CRLF
    // ending is removed before trimming.
    if (firstLine && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    firstLine = false;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    std::string_view header;
    if (SectionHeader(line, header)) {
      if (inSection) break;  // only the first section of that name counts
      inSection = SameName(header, section);
      continue;
    }
    if (!inSection || line.empty() || line.front() == ';') continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    // Only the first "=" splits, so "a = b = c" gives the name "a" and the value "b = c".
    entries.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
  }
  return entries;
}

std::string ReadIniValue(const std::filesystem::path& file, std::string_view section,
                         std::string_view key) {
  for (const auto& [name, value] : ReadIniSection(file, section)) {
    if (SameName(name, key)) return value;
  }
  return {};
}

}  // namespace platform
