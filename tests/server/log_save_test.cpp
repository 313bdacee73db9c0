#include "server/log_save.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <stdexcept>

#include "server/drive_c.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/temp_folder.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::chrono::system_clock::time_point At(int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 17;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// Tests run in the C locale: short date %m/%d/%y, long time %H:%M:%S.
class LogSaveTest : public testing::Test {
 protected:
  fakes::TempFolder driveC;
  fs::path file = DriveC(driveC.Path()).Map(kLogFile);
  fakes::FakeClock clock{At(14, 5, 9)};
  MemoryLogView view;
  fakes::FakeMessageBoxes boxes;
  LogSave save{view, file, clock, boxes};

  void Add(const Lines& lines) {
    for (const auto& line : lines) view.AddLine(line);
  }
};

TEST_F(LogSaveTest, AppendsTheViewAndItsClosingLineWithCrLfAndClearsTheView) {
  const struct {
    const char* name;
    Lines lines;
    const char* added;
  } cases[] = {
      {"empty view", {}, "ZAPIS - 12/17/26 14:05:09\r\n"},
      {"lines",
       {"Nas\xB3uchiwanie...", "", "a\r\nb"},
       "Nas\xB3uchiwanie...\r\n\r\na\r\nb\r\nZAPIS - 12/17/26 14:05:09\r\n"},
  };
  std::string expected;
  for (const auto& c : cases) {
    Add(c.lines);
    EXPECT_TRUE(save.Run()) << c.name;
    expected += c.added;
    EXPECT_EQ(fakes::ReadBytes(file), expected) << c.name;
    EXPECT_TRUE(view.ShownLines().empty()) << c.name;
  }
}

TEST_F(LogSaveTest, LeavesTheTimeOutAtMidnight) {
  fakes::FakeClock midnight(At(0, 0, 0));
  LogSave(view, file, midnight, boxes).Run();
  EXPECT_EQ(fakes::ReadBytes(file), "ZAPIS - 12/17/26\r\n");
}

// The error box names the file and the system's reason, so the operator knows why the lines that
// must reach the file at once are not there.
TEST_F(LogSaveTest, FileThatCannotBeOpenedIsSaidAndKeepsTheViewUntilTheNextSave) {
  const struct {
    const char* name;
    std::function<void()> block;
    std::function<void()> unblock;
    const char* reason;
  } cases[] = {
      {"drive C missing", [&] { fs::remove(driveC.Path()); },
       [&] { fs::create_directory(driveC.Path()); }, "No such file or directory"},
      {"name taken by a folder", [&] { fs::create_directory(file); }, [&] { fs::remove(file); },
       "Is a directory"},
      {"read-only file",
       [&] {
         std::ofstream(file).close();
         fs::permissions(file, fs::perms::owner_read);
       },
       [&] { fs::remove(file); }, "Permission denied"},
  };
  for (const auto& c : cases) {
    if (std::string(c.name) == "read-only file" && geteuid() == 0) continue;  // root writes anyway
    const std::size_t shownBefore = boxes.Errors().size();
    Add({"one", "two"});
    c.block();
    EXPECT_FALSE(save.Run()) << c.name;
    EXPECT_EQ(view.ShownLines(), (Lines{"one", "two"})) << c.name;
    ASSERT_EQ(boxes.Errors().size(), shownBefore + 1) << c.name;
    EXPECT_EQ(boxes.Errors().back(),
              "Nie mo\xBFna otworzy\xE6 pliku dziennika " + file.string() + ": " + c.reason)
        << c.name;
    c.unblock();
    EXPECT_TRUE(save.Run()) << c.name;
    EXPECT_EQ(fakes::ReadBytes(file), "one\r\ntwo\r\nZAPIS - 12/17/26 14:05:09\r\n") << c.name;
    fs::remove(file);
  }
}

// Every save of a job or an urgent line would otherwise show one more box while the file stays
// unusable; a save that succeeds in between makes the next failure news again.
TEST_F(LogSaveTest, FileThatCannotBeOpenedIsSaidOnceUntilASaveSucceeds) {
  const struct {
    const char* step;
    bool folderInPlace;
    std::size_t boxesAfter;
  } steps[] = {
      {"first failure", true, 1}, {"second failure", true, 1}, {"third failure", true, 1},
      {"success", false, 1},      {"failure again", true, 2},  {"and again", true, 2},
  };
  for (const auto& s : steps) {
    if (s.folderInPlace) fs::create_directory(file);
    Add({s.step});
    EXPECT_EQ(save.Run(), !s.folderInPlace) << s.step;
    EXPECT_EQ(boxes.Errors().size(), s.boxesAfter) << s.step;
    fs::remove(file);
  }
  // A write error is no success: the file that cannot be opened is not said again after it.
  fs::create_symlink("/dev/full", file);
  EXPECT_THROW(save.Run(), std::runtime_error);
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_FALSE(save.Run());
  EXPECT_EQ(boxes.Errors().size(), 2u);
}

TEST_F(LogSaveTest, WriteErrorPassesToTheCallerAndKeepsTheViewWithItsClosingLine) {
  fs::create_symlink("/dev/full", file);
  Add({"one"});
  EXPECT_THROW(save.Run(), std::runtime_error);
  EXPECT_EQ(view.ShownLines(), (Lines{"one", "ZAPIS - 12/17/26 14:05:09"}));
}

}  // namespace
}  // namespace server
