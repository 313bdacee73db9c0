#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A read-only view of a Windows INI file: sections in square brackets, name=value lines. Section
// and key names are matched without regard to case (letters A to Z), blanks and tabs around names
// and values do not count, lines starting with ";" are comments, lines without "=" are no
// entries, and only the first section of a given name counts. A missing or unreadable file, or a
// folder in its place, reads as empty. Values are returned as the file's bytes (Windows-1250).
// Every call reads the file anew; nothing is cached. Safe to call from any thread.

using IniEntries = std::vector<std::pair<std::string, std::string>>;

// The name=value entries of one section, in the file's order (duplicates kept).
IniEntries ReadIniSection(const std::filesystem::path& file, std::string_view section);

// The value of the first entry of the section whose name equals the key; empty when none.
std::string ReadIniValue(const std::filesystem::path& file, std::string_view section,
                         std::string_view key);

}  // namespace platform
