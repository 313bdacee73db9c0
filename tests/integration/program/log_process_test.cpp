// What the program as a process says where the operator looks: a listener that failed, a log file
// that cannot be opened, and a database message of several lines in the log file.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/intake/test_client.h"
#include "tests/integration/program/program_run.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace {

using programtest::ProgramRun;
using testsupport::TestDatabase;
using namespace std::chrono_literals;

// A socket of the test that listens where the program is to listen.
class Squatter {
 public:
  Squatter(const std::string& address, std::uint16_t port)
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
    listening_ =
        ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(fd_, 1) == 0;
  }
  ~Squatter() { ::close(fd_); }
  Squatter(const Squatter&) = delete;
  Squatter& operator=(const Squatter&) = delete;
  bool Listening() const { return listening_; }

 private:
  int fd_;
  bool listening_ = false;
};

// "Nasłuchiwanie..." while nothing listens would tell the operator all is well while terminals
// get "connection refused". The poll serves the queue all the same.
TEST(LogProcessTest, AListenerThatFailedIsSaidWhereAndWhyAndThePollRunsOn) {
  TestDatabase database(TestDatabase::Contents::kSchemaOnly);
  ProgramRun run;
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  const Squatter other(run.ListenAddress(), ProgramRun::kPort);
  ASSERT_TRUE(other.Listening());
  run.WriteIni(database.Params().databaseName, "logowanie=0\n");
  run.Start();
  const std::string line =
      "Nie można nasłuchiwać na " + run.ListenAddress() + ":31411: " + "Address already in use";
  ASSERT_TRUE(run.WaitForStderr(line)) << run.Stderr();
  database.Execute(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) "
      "values (-100, 1, 'Z', 'POSNET', 1)");
  ASSERT_TRUE(printer.WaitForFrames(1, 10s)) << run.Stderr();
  EXPECT_EQ(run.Stderr().find("Nasłuchiwanie..."), std::string::npos) << run.Stderr();
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A folder where fisk.log should be: no save can open the file, so the lines that must reach it at
// once would be lost without a word. The error box (standard error without a display) says so
// once over every save, a job's and an urgent line's, and the printer goes on printing.
TEST(LogProcessTest, ALogFileThatCannotBeOpenedIsSaidOnceAndThePrintsGoOn) {
  TestDatabase database(TestDatabase::Contents::kSchemaOnly);
  ProgramRun run;
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  std::filesystem::create_directory(run.Dir() / "fisk.log");
  run.WriteIni(database.Params().databaseName);
  run.Start();
  ASSERT_TRUE(run.WaitForStderr("Nasłuchiwanie...")) << run.Stderr();
  for (int closing = 1; closing <= 3; ++closing) {
    database.Execute(
        "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) "
        "values (-100, 1, 'Z', 'POSNET', 1)");
    ASSERT_TRUE(printer.WaitForFrames(closing, 20s)) << run.Stderr();
    if (closing == 2) {
      // A model too long for its column: the request cannot be stored, an urgent line says so.
      intaketest::TestClient client(ProgramRun::kPort, run.ListenAddress());
      client.Send("MODEL-TOO-LONG-FOR-ITS-COLUMN#5#1\r\n");
      bool closed = false;
      client.ReadToEnd(closed, 30s);
      ASSERT_TRUE(run.WaitForStderr("NIEZAPISANE ZLECENIE")) << run.Stderr();
    }
  }
  // Every save handed over has run once the program has ended.
  run.Signal(SIGTERM);
  ASSERT_EQ(run.WaitForExit(), 0) << run.Stderr();
  const std::string err = run.Stderr();
  const std::string box = "Nie można otworzyć pliku dziennika " +
                          (run.Dir() / "fisk.log").string() + ": Is a directory";
  EXPECT_EQ(Count(err, box), 1u) << err;
  EXPECT_EQ(Count(err, "\nend\n"), 3u) << err;  // three jobs, each saving at its end
  EXPECT_TRUE(std::filesystem::is_directory(run.Dir() / "fisk.log"));
}

// Firebird joins the parts of its messages with a bare LF; each part is a line of the log view,
// and every line of fisk.log ends with CR LF.
TEST(LogProcessTest, ADatabaseMessageOfSeveralLinesKeepsTheLogFilesLineEnds) {
  TestDatabase database(TestDatabase::Contents::kSchemaOnly);
  database.Execute("create exception paragony_refused 'job table refuses the change'");
  database.Execute(
      "create trigger paragony_refuse for paragony before insert as begin if (new.orders_id > 0) "
      "then exception paragony_refused; end");
  ProgramRun run;
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  run.WriteIni(database.Params().databaseName);
  run.Start();
  ASSERT_TRUE(run.WaitForStderr("Nasłuchiwanie...")) << run.Stderr();
  {
    intaketest::TestClient client(ProgramRun::kPort, run.ListenAddress());
    client.Send("POSNET#1234#1\r\n");
    bool closed = false;
    client.ReadToEnd(closed, 30s);
  }
  database.Execute(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) "
      "values (-100, 1, 'Z', 'POSNET', 1)");
  ASSERT_TRUE(run.WaitForLogFile("ZAPIS")) << run.Stderr();
  const std::string file = fakes::ReadBytes(run.Dir() / "fisk.log");
  for (std::size_t at = file.find('\n'); at != std::string::npos; at = file.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && file[at - 1] == '\r') << "a bare LF at " << at << ":\n" << file;
  }
  EXPECT_THAT(run.LogFileLines(), ::testing::Contains("job table refuses the change"));
}

// An article name that holds control bytes: the log shows them in caret notation, so a lone CR
// cannot break a line of fisk.log nor a BEL reach the console; the printer gets blanks.
TEST(LogProcessTest, ControlBytesFromTheDatabaseShowInCaretNotationInTheLog) {
  TestDatabase database;
  database.Execute("update d_ord_articles set ora_name = :name where ora_id = 7",
                   {{"name", std::string("Sernik\rna\x07zimno")}});
  ProgramRun run;
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  run.WriteIni(database.Params().databaseName);
  run.Start();
  ASSERT_TRUE(run.WaitForStderr("Nasłuchiwanie...")) << run.Stderr();
  database.Execute(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) "
      "values (1001, 1, 'T', 'POSNET', 1)");
  ASSERT_TRUE(run.WaitForLogFile("ZAPIS")) << run.Stderr();
  const std::string file = fakes::ReadBytes(run.Dir() / "fisk.log");
  const std::string err = run.Stderr();
  EXPECT_NE(file.find("1001-Sernik^Mna^Gzimno|1\r\n"), std::string::npos) << file;
  EXPECT_NE(err.find("1001-Sernik^Mna^Gzimno|1\n"), std::string::npos) << err;
  for (const std::string& text : {file, err}) EXPECT_EQ(text.find('\x07'), std::string::npos);
  for (std::size_t at = file.find('\r'); at != std::string::npos; at = file.find('\r', at + 1)) {
    EXPECT_EQ(file.substr(at, 2), "\r\n") << "a lone CR at " << at;
  }
  bool sentWithBlanks = false;
  for (const auto& frame : printer.Frames()) {
    sentWithBlanks = sentWithBlanks || frame.body.find("naSernik na zimno") != std::string::npos;
  }
  EXPECT_TRUE(sentWithBlanks);
}

}  // namespace
