/*
 * Checks DriveC, which maps c: Windows paths onto files under a root folder taken from
 * FISKALNA_DRIVE_C.
 */
#include "server/drive_c.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace server {
namespace {

TEST(DriveC, MapsWindowsPathsUnderItsFolder) {
  const DriveC drive("/srv/c");
  const struct {
    const char* windows;
    const char* linux;
  } cases[] = {
      {"c:\\fisk.log", "/srv/c/fisk.log"},
      {"C:\\Logs\\a.txt", "/srv/c/Logs/a.txt"},
      {"c:\\", "/srv/c"},
  };
  for (const auto& c : cases) EXPECT_EQ(drive.Map(c.windows), c.linux) << c.windows;
  // Another drive, no drive, a drive without a backslash and the empty path all throw.
  for (const char* other : {"d:\\fisk.log", "fisk.log", "c:fisk.log", ""}) {
    EXPECT_THROW(drive.Map(other), std::invalid_argument) << other;
  }
}

TEST(DriveC, FolderComesFromTheEnvironmentElseTheCurrentFolder) {
  setenv("FISKALNA_DRIVE_C", "/var/lib/fiskalna", 1);
  EXPECT_EQ(DriveC::FromEnvironment().Root(), "/var/lib/fiskalna");
  // An empty value counts as unset.
  setenv("FISKALNA_DRIVE_C", "", 1);
  EXPECT_EQ(DriveC::FromEnvironment().Root(), std::filesystem::current_path());
  unsetenv("FISKALNA_DRIVE_C");
  EXPECT_EQ(DriveC::FromEnvironment().Root(), std::filesystem::current_path());
}

}  // namespace
}  // namespace server
