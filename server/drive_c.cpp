/*
 * Maps Windows paths on drive C onto a root folder, which is taken from an environment variable or
 * else the current folder.
 */
#include "server/drive_c.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace server {

DriveC DriveC::FromEnvironment() {
  const char* root = std::getenv("FISKALNA_DRIVE_C");
  if (root != nullptr && *root != '\0') return DriveC(root);
  return DriveC(std::filesystem::current_path());
}

std::filesystem::path DriveC::Map(std::string_view windowsPath) const {
  // The letter, the colon and the backslash are all required, so "c:" or "d:\x" throws.
  if (windowsPath.size() < 3 || (windowsPath[0] != 'c' && windowsPath[0] != 'C') ||
      windowsPath.substr(1, 2) != ":\\") {
    throw std::invalid_argument("not a path on drive C: " + std::string(windowsPath));
  }
  std::filesystem::path path = root_;
  std::string_view rest = windowsPath.substr(3);
  while (!rest.empty()) {
    const auto end = rest.find('\\');
    const std::string_view part = rest.substr(0, end);
    // Empty parts from doubled or trailing backslashes are skipped, so "c:\a\\b\" maps to
    // root/a/b.
    if (!part.empty()) path /= std::string(part);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return path;
}

}  // namespace server
