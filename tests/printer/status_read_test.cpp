/*
 * Checks how the link reads a one-byte status after sending DLE or ENQ. It waits for input, reads
 * it and keeps the last non-zero byte among the first 51, and gives 255 when nothing usable
 * arrives. Each case uses a fresh LinkFixture whose fake port serves the scripted input.
 */
#include <gtest/gtest.h>

#include "link_fixture.h"

namespace printer {
namespace {

// Each value is converted to char, so only its low byte is kept.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// 60 bytes whose last non-zero byte lies at position 55; position 40 holds the answer.
std::string SixtyBytes() {
  std::string bytes(60, '\0');
  bytes[39] = 0x41;
  bytes[54] = 0x62;
  return bytes;
}

struct StatusCase {
  const char* name;
  std::string waiting;
  int expected;
  std::size_t left_waiting;
};

// In the 300-byte case the 0x44 is the 51st byte, so the 'z' bytes after it do not count. One read
// takes 256 bytes and leaves 44 waiting.
TEST(ReadStatus, TakesTheLastNonZeroByteAmongTheFirst51) {
  const StatusCase cases[] = {
      {"answer", Bytes({0x70}), 0x70, 0},
      {"41 00 62", Bytes({0x41, 0x00, 0x62}), 0x62, 0},
      {"zeros only", std::string(5, '\0'), 255, 0},
      {"60 bytes", SixtyBytes(), 0x41, 0},
      {"300 bytes", std::string(50, '\0') + "\x44" + std::string(249, 'z'), 0x44, 44},
  };
  for (const auto& c : cases) {
    LinkFixture f;
    f.port.input = c.waiting;
    EXPECT_EQ(f.link.ReadDleStatus(), c.expected) << c.name;
    EXPECT_EQ(f.port.input.size(), c.left_waiting) << c.name;
    EXPECT_EQ(f.port.writes, std::vector<std::string>{"\x10"}) << c.name;
    // Even input that is already waiting costs two 10 ms pauses.
    EXPECT_EQ(f.clock.Sleeps(), (std::vector<int>{10, 10})) << c.name;
  }
}

TEST(ReadStatus, SilentPrinterGives255After1000QueriesTenMillisecondsApart) {
  LinkFixture f;
  EXPECT_EQ(f.link.ReadEnqStatus(), 255);
  EXPECT_EQ(f.port.writes, std::vector<std::string>{"\x05"});
  // No input ever arrives, so the port is never read.
  EXPECT_EQ(f.port.queue_queries, 1000);
  EXPECT_EQ(f.port.read_calls, 0);
  EXPECT_EQ(f.clock.Sleeps(), std::vector<int>(1000, 10));
}

TEST(ReadStatus, WaitsForTheFirstByteAndRetriesFailingReads) {
  LinkFixture f;
  f.port.input = "\x61";
  f.port.queries_before_input = 7;
  f.port.failing_reads = 3;
  EXPECT_EQ(f.link.ReadEnqStatus(), 0x61);
  EXPECT_EQ(f.port.queue_queries, 8);
  EXPECT_EQ(f.port.read_calls, 4);
  // The port answers empty seven times before the byte shows, and three reads fail before the
  // fourth succeeds. The pauses total 120 ms.
  EXPECT_EQ(f.clock.TotalSleptMs(), 120);

  LinkFixture broken;
  broken.port.input = "\x61";
  broken.port.failing_reads = 5000;
  EXPECT_EQ(broken.link.ReadDleStatus(), 255);
  // Reads that keep failing stop after 1000 attempts.
  EXPECT_EQ(broken.port.read_calls, 1000);
}

TEST(ReadStatus, UnwritableRequestStillWaitsAndTakesEarlierBytes) {
  LinkFixture f;
  f.port.write_succeeds = false;
  f.port.input = "\x72";
  // The byte is taken even though the request could not be written, and the failed write of a
  // status request shows no message.
  EXPECT_EQ(f.link.ReadDleStatus(), 0x72);
  EXPECT_TRUE(f.boxes.Messages().empty());
}

}  // namespace
}  // namespace printer
