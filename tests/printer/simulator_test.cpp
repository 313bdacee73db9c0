// The link against the printer simulator on a real pseudo-terminal, in real time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "printer/printer_link.h"
#include "printer/receipt_commands.h"
#include "printer/vat_rates.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tools/simulator/printer_simulator.h"

namespace printer {
namespace {

using namespace std::chrono_literals;
using simulator::Behaviour;
using simulator::PrinterSimulator;

// Each test gets its own temporary folder, named in FISKALNA_COM_DIR, so the link's COM1 resolves
// to the simulator's device inside it.
class SimulatorTest : public ::testing::Test {
 protected:
  SimulatorTest() {
    // mkdtemp fills in the X characters in place, so the template must be a writable array.
    char dir_template[] = "/tmp/fiskalna-com-XXXXXX";
    dir_ = ::mkdtemp(dir_template);
    setenv("FISKALNA_COM_DIR", dir_.c_str(), 1);
    printer_ = std::make_unique<PrinterSimulator>(dir_, 1);
  }
  // The link closes before the simulator stops, and the folder is removed last.
  ~SimulatorTest() override {
    link_.CloseComPort();
    printer_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::string dir_;
  std::unique_ptr<PrinterSimulator> printer_;
  // port_ is declared before link_, which holds a reference to *port_, because members are built
  // in declaration order.
  std::unique_ptr<platform::SerialPort> port_ = platform::MakeTtySerialPort();
  fakes::FakeMessageBoxes boxes_;
  PrinterLink link_{*port_, platform::SystemClock(), boxes_};
};

TEST_F(SimulatorTest, RecordsEveryFrameWithItsCheckInOrder) {
  ASSERT_TRUE(link_.ConnectPrinter(1));
  BeginReceipt(link_);
  // The name's first byte reaches the printer converted as ToMazovia converts it, and rate letter
  // A is sent as vt0.
  SendReceiptLine(link_, "\xBFurek", "1", 'A', 900);
  link_.CloseComPort();
  ASSERT_TRUE(link_.ConnectPrinter(1));  // the port opens again after a close
  EndReceipt(link_, 900, 0);
  // The simulator works in real time, so the test waits up to two seconds for all four frames.
  ASSERT_TRUE(printer_->WaitForFrames(4, 2s));
  auto frames = printer_->Frames();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].body, "trinit\tbmT\t");
  EXPECT_EQ(frames[1].body, "trline\tna\xA7urek\tvt0\tpr900\til1\trd1\trp1\t");
  EXPECT_EQ(frames[3].body, "trend\tto900\tfp900\t");
  for (const auto& frame : frames) EXPECT_TRUE(frame.check_ok) << frame.body;
  EXPECT_TRUE(boxes_.Messages().empty());
}

TEST_F(SimulatorTest, StatusReadsOfScriptedAnswers) {
  std::string sixty(60, '\0');
  // Index 54 lies past the first 51 bytes, so the answer is the 0x41 at index 39.
  sixty[39] = 0x41;
  sixty[54] = 0x62;
  const struct {
    const char* name;
    std::string answer;
    int expected;
  } cases[] = {
      {"41 00 62", std::string("\x41\x00\x62", 3), 0x62},
      {"zeros only", std::string(4, '\0'), 255},
      {"60 bytes", sixty, 0x41},
  };
  ASSERT_TRUE(link_.ConnectPrinter(1));
  EXPECT_EQ(link_.ReadDleStatus(), 0x70);  // a ready printer by default
  EXPECT_EQ(link_.ReadEnqStatus(), 0x61);
  for (const auto& c : cases) {
    printer_->QueueDleAnswer(c.answer);
    EXPECT_EQ(link_.ReadDleStatus(), c.expected) << c.name;
  }
  // One DLE byte is recorded per ReadDleStatus, plus the single ENQ, in the order they were sent.
  EXPECT_EQ(printer_->StatusRequests(), "\x10\x05\x10\x10\x10");
}

TEST_F(SimulatorTest, MoreThan256BytesAreTakenBy256AndTheRestByTheNextRead) {
  std::string answer(300, '\0');
  answer[20] = 0x41;
  answer[299] = 0x62;
  printer_->QueueDleAnswer(answer);
  printer_->QueueDleAnswer("");  // the second request is not answered
  ASSERT_TRUE(link_.ConnectPrinter(1));
  // The first read takes 256 bytes, and among their first 51 the last non-zero byte is the 0x41 at
  // index 20. That leaves 44 bytes waiting.
  EXPECT_EQ(link_.ReadDleStatus(), 0x41);
  EXPECT_EQ(port_->WaitingInputBytes(), 44u);
  // The unanswered second request is met by the 44 leftover bytes, which end in 0x62.
  EXPECT_EQ(link_.ReadDleStatus(), 0x62);
}

TEST_F(SimulatorTest, SilentPrinterGives255AndNoRates) {
  printer_->SetBehaviour(Behaviour::kSilent);
  ASSERT_TRUE(link_.ConnectPrinter(1));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link_.ReadEnqStatus(), 255);
  // A silent printer is queried 1000 times, 10 ms apart, so the read takes at least ten seconds.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 10s);
  std::string rates;
  EXPECT_THROW(ReadVatRates(link_, rates), PrinterError);
}

TEST_F(SimulatorTest, RateQueryAnswersTheConfiguredRatesAndJunkIsAnError) {
  printer_->SetRates({23, 8, 5, 0, 7.5, 0, 0});
  ASSERT_TRUE(link_.ConnectPrinter(1));
  std::string rates;
  ReadVatRates(link_, rates);
  // Each rate is written with two decimals after vatget, and the values are joined by slashes.
  EXPECT_EQ(rates, "vatget/23.00/8.00/5.00/0.00/7.50/0.00/0.00");
  printer_->SetBehaviour(Behaviour::kJunk);
  EXPECT_THROW(ReadVatRates(link_, rates), PrinterError);
  // The junk behaviour also answers a DLE status request with 0xEE.
  EXPECT_EQ(link_.ReadDleStatus(), 0xEE);
}

TEST_F(SimulatorTest, MissingOrHeldPortGivesFalseWithoutMessage) {
  // The folder has no COM2 device.
  EXPECT_FALSE(link_.ConnectPrinter(2));

  int ready[2];
  // The pipe makes the parent wait until the child has tried to take the lock.
  ASSERT_EQ(::pipe(ready), 0);
  std::string path = printer_->LinkPath();
  pid_t holder = ::fork();
  if (holder == 0) {  // another process holds the port as a second link would
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    // '1' is sent only when both the open and the lock succeed.
    char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, '1');
  // Because the child holds the lock, the link's open fails.
  EXPECT_FALSE(link_.ConnectPrinter(1));
  link_.CloseComPort();
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);

  // The lock goes with the killed child, so the port opens again.
  EXPECT_TRUE(link_.ConnectPrinter(1));
  auto second = platform::MakeTtySerialPort();
  // flock locks taken through separate opens conflict even within one process.
  EXPECT_FALSE(second->Open(path));  // held by this process's link
  EXPECT_TRUE(boxes_.Messages().empty());
}

TEST_F(SimulatorTest, FailedWritesShowTheMessageForEachFrame) {
  ASSERT_TRUE(link_.ConnectPrinter(1));
  printer_->HangUp();
  // After the hang-up, each of these calls sends one frame whose write fails, and each failure
  // shows one message.
  CancelReceipt(link_);
  OpenDrawer(link_);
  EXPECT_EQ(boxes_.Messages(), (std::vector<std::string>(2,
                                                         "B\xB3\xB9"
                                                         "d zapisu do portu COM.")));
}

}  // namespace
}  // namespace printer
