/*
 * Tests LogMemo, the status window's log view. It checks how a wide line is broken into shown
 * lines that fit the text width, how SaveLog writes those shown lines in Windows-1250 with CRLF
 * and then a closing "ZAPIS - " line, and how Log lines and saves sent from worker threads reach
 * the file in each thread's order. The fixture takes the window, the log file and the fakes from
 * StatusWindowParts, which as a base class is built before memo is bound.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <thread>

#include "platform/desktop/qt_main_thread.h"
#include "server/log.h"
#include "platform/desktop/qt_text.h"
#include "server/ui/fiskalna.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/temp_folder.h"
#include "tests/ui/ui_test_support.h"

namespace server::ui {
namespace {

using Lines = std::vector<std::string>;

class LogMemoTest : public testing::Test, protected ui_tests::StatusWindowParts {
 protected:
  LogMemo& memo = *window.findChild<LogMemo*>(QStringLiteral("Memo1"));

  // trimmed drops the space a wrapped line keeps at its break, which takes no room at the end of
  // the line, before the line is measured in the memo's font.
  int Width(const std::string& cp1250) const {
    return QFontMetrics(memo.font()).horizontalAdvance(platform::QtText(cp1250).trimmed());
  }
};

// "Stawka 22% nie występuje w urządzeniu fiskalnym." three times, Windows-1250.
const std::string kWide = [] {
  std::string text;
  for (int i = 0; i < 3; ++i)
    text +=
        "Stawka 22% nie wyst\xEApuje w urz\xB9"
        "dzeniu fiskalnym. ";
  return text + "Koniec";
}();

// 120 W's hold no space, so that line must be cut inside the word, and its pieces are not expected
// to end in a space.
TEST_F(LogMemoTest, WrapsWideLinesAtWordBoundariesToItsWidth) {
  const struct {
    const char* name;
    std::string line;
    bool wordBreaks;
  } cases[] = {
      {"words", kWide, true},
      {"one long word", std::string(120, 'W'), false},
  };
  for (const auto& c : cases) {
    memo.Clear();
    memo.AddLine(c.line);
    const Lines shown = memo.ShownLines();
    ASSERT_GE(shown.size(), 2u) << c.name;
    std::string joined;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      joined += shown[i];
      EXPECT_LE(Width(shown[i]), memo.TextWidth()) << c.name << ": " << shown[i];
      // Each shown line but the last ends on the space where it was broken, so joining the pieces
      // gives back the exact input.
      if (c.wordBreaks && i + 1 < shown.size()) {
        EXPECT_EQ(shown[i].back(), ' ') << shown[i];
      }
    }
    EXPECT_EQ(joined, c.line) << c.name;
  }
  // A line that fits stays whole, and an empty line still takes a shown line of its own.
  memo.Clear();
  memo.AddLine("short");
  memo.AddLine("");
  EXPECT_EQ(memo.ShownLines(), (Lines{"short", ""}));
}

TEST_F(LogMemoTest, SaveWritesTheLinesAsShownInWindows1250) {
  memo.AddLine(kWide);
  const Lines shown = memo.ShownLines();
  ASSERT_TRUE(window.SaveLog());
  std::string expected;
  for (const auto& line : shown) expected += line + "\r\n";
  const std::string bytes = fakes::ReadBytes(file);
  EXPECT_EQ(bytes.substr(0, expected.size()), expected);
  EXPECT_NE(bytes.find("wyst\xEApuje"), std::string::npos);
  EXPECT_EQ(bytes.find("\xC4\x99"), std::string::npos);  // no UTF-8 "ę"
  // The closing line starts right after the last shown line's CRLF, and no later "ZAPIS - "
  // follows it.
  EXPECT_EQ(bytes.rfind("ZAPIS - "), expected.size());
}

TEST_F(LogMemoTest, LinesAndSavesFromOtherThreadsAreCarriedOutInOrderOnTheMainThread) {
  platform::QtMainThread mainThread;
  Log log(
      window.Memo(), mainThread, [this] { window.SaveLog(); }, /*enabled=*/true);
  constexpr int kLines = 40;
  auto writer = [&](const std::string& name) {
    for (int i = 0; i < kLines; ++i) {
      log.Line(name + std::to_string(i));
      // Each writer saves once halfway, so with the final save the file gets three closing lines.
      if (i == kLines / 2) log.Save();
    }
  };
  // RunServing runs the body while the main thread serves the work the two threads send it, so the
  // joins cannot deadlock.
  mainThread.RunServing([&] {
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
  });
  log.Save();

  int next[2] = {0, 0};
  int closingLines = 0;
  const std::string bytes = fakes::ReadBytes(file);
  for (std::size_t start = 0; start < bytes.size();) {
    const auto end = bytes.find("\r\n", start);
    const std::string line = bytes.substr(start, end - start);
    start = end + 2;
    if (line.rfind("ZAPIS - ", 0) == 0) {
      ++closingLines;
      continue;
    }
    // The first byte names the writer, and the rest must count 0 to 39 in order for that writer.
    // The two writers' lines may interleave in any way.
    const int writer = line[0] - 'a';
    ASSERT_TRUE(writer == 0 || writer == 1) << line;
    EXPECT_EQ(line.substr(1), std::to_string(next[writer]++));
  }
  EXPECT_EQ(next[0], kLines);
  EXPECT_EQ(next[1], kLines);
  EXPECT_EQ(closingLines, 3);
}

}  // namespace
}  // namespace server::ui
