/*
 * Checks how bodies become serial frames. FrameCrc gives the check text, and SendFrame, on the
 * fake port of LinkFixture, makes one write of STX, the body, '#', that text and ETX. Further
 * tests cover the body limits, failed writes, the bit-text helper and the device path that
 * ConnectPrinter builds from FISKALNA_COM_DIR.
 */
#include "printer/frame.h"

#include <gtest/gtest.h>

#include "link_fixture.h"

namespace printer {
namespace {

struct FrameCase {
  std::string body;
  std::string check;
  std::string frame;
};

// The check text has no fixed width: "#r" gives three characters and the empty body gives "00".
TEST(FrameCrc, WorkedFramesAndCheckTexts) {
  const FrameCase cases[] = {
      {"opendrwr\t", "5836", "\x02opendrwr\t#5836\x03"},
      {"#r", "D60", "\x02#r#D60\x03"},
      {"01;4;15;01;4;15;1#o", "44",
       "\x02"
       "01;4;15;01;4;15;1#o#44\x03"},
      {"", "00", "\x02#00\x03"},
      {"123456789", "31C3",
       "\x02"
       "123456789#31C3\x03"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameCrc(c.body), c.check) << c.body;
    LinkFixture f;
    f.link.SendFrame(c.body);
    ASSERT_EQ(f.port.writes.size(), 1u);
    EXPECT_EQ(f.port.writes[0], c.frame) << c.body;
  }
}

TEST(FrameCrc, TablesAreTheStandardTableOfPolynomial1021) {
  EXPECT_EQ((std::vector<int>(CrcTableHi.begin(), CrcTableHi.begin() + 4)),
            (std::vector<int>{0x00, 0x10, 0x20, 0x30}));
  EXPECT_EQ((std::vector<int>(CrcTableLo.begin(), CrcTableLo.begin() + 8)),
            (std::vector<int>{0x00, 0x21, 0x42, 0x63, 0x84, 0xA5, 0xC6, 0xE7}));
}

TEST(SendFrame, TakesBodiesUpTo248CharactersAndTheTextBeforeAZero) {
  LinkFixture f;
  f.link.SendFrame(std::string(248, 'x'));
  ASSERT_EQ(f.port.writes.size(), 1u);
  EXPECT_LE(f.port.writes[0].size(), 255u);
  // Only the start is compared, and the whole frame around the 248-character body must still fit
  // in 255 bytes.
  EXPECT_EQ(f.port.writes[0].substr(0, 249), "\x02" + std::string(248, 'x'));

  // Only the text before the zero byte is framed, so this frame is the same as the one for "#r".
  f.link.SendFrame(std::string("#r\0tail", 7));
  EXPECT_EQ(f.port.writes[1], "\x02#r#D60\x03");

  // A body one character over the limit throws before anything is written, so the write count
  // stays at two.
  EXPECT_THROW(f.link.SendFrame(std::string(249, 'x')), std::length_error);
  EXPECT_EQ(f.port.writes.size(), 2u);
}

TEST(SendFrame, EveryFailedWriteShowsItsMessageIsCountedAndLaterFramesAreStillWritten) {
  LinkFixture f;
  f.port.write_succeeds = false;
  f.link.SendFrame("#r");
  f.link.SendFrame("#r");
  f.port.write_succeeds = true;
  f.link.SendFrame("#r");
  // The fake records failed writes too, so all three attempts appear.
  EXPECT_EQ(f.port.writes.size(), 3u);
  EXPECT_EQ(f.link.FailedFrameWrites(), 2u);
  EXPECT_EQ(f.boxes.Messages(), (std::vector<std::string>(2,
                                                          "B\xB3\xB9"
                                                          "d zapisu do portu COM.")));
}

TEST(IntToBin32, BitTextMostSignificantFirst) {
  // 0x62 is 1100010 in binary, which is seven digits padded with 25 zeros to 32.
  EXPECT_EQ(IntToBin32(0x62), std::string(25, '0') + "1100010");
  EXPECT_EQ(IntToBin32(-1), std::string(32, '1'));
}

TEST(ConnectPrinter, OpensTheComDeviceAndAMissingPortGivesFalseSilently) {
  setenv("FISKALNA_COM_DIR", "/tmp/coms", 1);
  LinkFixture f;
  EXPECT_TRUE(f.link.IsOpen());
  EXPECT_EQ(f.port.opened_paths.back(), "/tmp/coms/COM1");
  f.link.CloseComPort();

  f.port.open_succeeds = false;
  EXPECT_FALSE(f.link.ConnectPrinter(12));
  EXPECT_EQ(f.port.opened_paths.back(), "/tmp/coms/COM12");
  f.link.CloseComPort();
  // The close after the failed open does not count as a close, so the count stays at the one from
  // the first, opened, link.
  EXPECT_EQ(f.port.closes, 1);
  EXPECT_TRUE(f.boxes.Messages().empty());

  unsetenv("FISKALNA_COM_DIR");
  // Without the variable, COM1 maps to a device name.
  EXPECT_EQ(platform::ComDevicePath(1), "/dev/ttyS0");
}

}  // namespace
}  // namespace printer
