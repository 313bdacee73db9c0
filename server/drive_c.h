#pragma once

#include <filesystem>
#include <string_view>

namespace server {

// Drive C of the program's fixed paths ("c:\fisk.log") is a folder of this machine. Immutable;
// safe to share between threads.
class DriveC {
 public:
  explicit DriveC(std::filesystem::path root) : root_(std::move(root)) {}

  // The folder named by $FISKALNA_DRIVE_C, or the current folder when that is unset or empty.
  // Call it at start-up, before anything changes the current folder.
  static DriveC FromEnvironment();

  // "c:\dir\name" (either case of the letter) names root/dir/name. Throws std::invalid_argument
  // for a path that is not on drive C.
  std::filesystem::path Map(std::string_view windowsPath) const;

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace server
