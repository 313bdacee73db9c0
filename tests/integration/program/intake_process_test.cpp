// The TCP request intake of the program as a process, against the test server and a simulated
// printer: what a terminal hears, what is stored, what reaches the printer and what the operator
// reads on standard error and in fisk.log.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/intake/test_client.h"
#include "tests/integration/program/program_run.h"
#include "tests/integration/program/silent_printer_run.h"
#include "tests/support/other_transaction.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace {

using intaketest::TestClient;
using programtest::ProgramRun;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A TCP relay from a loopback port of its own to the test server. StopAccepting makes the
// database unreachable for new connections, while the connections already made keep working.
class DatabaseRelay {
 public:
  DatabaseRelay() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address = Loopback(0);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 5);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~DatabaseRelay() {
    StopAccepting();
    stop_ = true;
    for (auto& pump : pumps_) pump.join();
  }
  DatabaseRelay(const DatabaseRelay&) = delete;
  DatabaseRelay& operator=(const DatabaseRelay&) = delete;

  // The database name of a file of the test server, reached through the relay.
  std::string DatabaseName(const std::string& path) const {
    return "127.0.0.1/" + std::to_string(port_) + ":" + path;
  }
  // From now on a connection to the relay is refused.
  void StopAccepting() {
    if (listener_ < 0) return;
    ::shutdown(listener_, SHUT_RDWR);  // wakes the accept
    acceptor_.join();
    ::close(listener_);
    listener_ = -1;
  }

 private:
  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  void AcceptLoop() {
    for (;;) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      const int server = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address =
          Loopback(static_cast<std::uint16_t>(std::stoi(testsupport::Server().port)));
      ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
      pumps_.emplace_back([this, client, server] { Pump(client, server); });
    }
  }

  // Copies bytes both ways until either side closes or the relay is destroyed.
  void Pump(int a, int b) {
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    while (!stop_) {
      if (::poll(fds, 2, 100) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].revents == 0) continue;
        char buffer[4096];
        const auto n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
        if (n <= 0 ||
            ::send(fds[1 - i].fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
          ::close(a);
          ::close(b);
          return;
        }
      }
    }
    ::close(a);
    ::close(b);
  }

  int listener_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> pumps_;  // acceptor thread, then the destructor
};

// Starts the program on the database; true once it listens.
bool StartListening(ProgramRun& run, const std::string& databaseName,
                    const std::string& fiskalnaLines = "") {
  run.WriteIni(databaseName, fiskalnaLines);
  run.Start();
  return run.WaitForStderr("Nasłuchiwanie...");
}

// Everything the program answers to one request line, once it has closed the connection.
std::string Exchange(const ProgramRun& run, const std::string& line) {
  TestClient client(ProgramRun::kPort, run.ListenAddress());
  EXPECT_TRUE(client.Connected());
  client.Send(line + "\r\n");
  bool closed = false;
  auto answer = client.ReadToEnd(closed, seconds(60));
  EXPECT_TRUE(closed) << line;
  return answer;
}

std::size_t JobRows(const testsupport::TestDatabase& database) {
  return database.Query("select orders_id from paragony", {"orders_id"}).size();
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(IntakeProcessTest, RequestThatCannotBeStoredIsNeitherAnsweredNorPrintedAndIsSaidAlways) {
  const std::string insertText =
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) values (1234, 1, "
      "\"T\", \"POSNET\", 1)";
  const struct {
    const char* name;
    bool refuseInsert;  // a trigger refuses the insert; else the database becomes unreachable
    bool logging;
    const char* said;  // the line that says the request is lost, logging or not
  } cases[] = {
      {"insert refused, logging on", true, true,
       "NIEZAPISANE ZLECENIE: POSNET#1234#1 - nieudane dodanie"},
      {"insert refused, logging off", true, false,
       "NIEZAPISANE ZLECENIE: POSNET#1234#1 - nieudane dodanie"},
      {"database unreachable, logging off", false, false,
       "NIEZAPISANE ZLECENIE: POSNET#1234#1 - brak polaczenia z baza"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TestDatabase database(testsupport::TestDatabase::Contents::kSchemaOnly);
    if (c.refuseInsert) {
      database.Execute("create exception odmowa 'odmowa zapisu'");
      database.Execute(
          "create trigger paragony_odmowa for paragony before insert as begin exception odmowa; "
          "end");
    }
    DatabaseRelay relay;
    ProgramRun run;
    simulator::PrinterSimulator printer(run.Dir().string(), 1);
    ASSERT_TRUE(
        StartListening(run, relay.DatabaseName(database.Path()), c.logging ? "" : "logowanie=0\n"))
        << run.Stderr();
    if (!c.refuseInsert) relay.StopAccepting();

    EXPECT_EQ(Exchange(run, "POSNET#1234#1"), "");
    EXPECT_TRUE(run.WaitForStderr(c.said)) << run.Stderr();
    const std::string err = run.Stderr();
    EXPECT_EQ(Holds(err, "NIEUDANE DODANIE: " + insertText), c.logging) << err;
    EXPECT_EQ(Holds(err, "NIEUDANE DODANIE 2: " + insertText), c.logging) << err;
    EXPECT_FALSE(Holds(err, testsupport::Server().password));
    // The connection is closed once the request has ended: no receipt was started.
    EXPECT_EQ(printer.StatusRequests(), "");
    EXPECT_TRUE(printer.Frames().empty());
    EXPECT_EQ(JobRows(database), 0u);
  }
}

TEST(IntakeProcessTest, FieldThatIsNoWholeNumberIsNeitherAnsweredNorStored) {
  testsupport::TestDatabase database(testsupport::TestDatabase::Contents::kSchemaOnly);
  ProgramRun run;
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  ASSERT_TRUE(StartListening(run, database.Params().databaseName)) << run.Stderr();
  for (const char* line : {"POSNET#2312.5#1", "POSNET#12#0x10"}) {
    EXPECT_EQ(Exchange(run, line), "") << line;
    EXPECT_TRUE(run.WaitForStderr(std::string("NIEPOPRAWNE ZLECENIE: ") + line)) << run.Stderr();
  }
  EXPECT_EQ(JobRows(database), 0u);
  EXPECT_FALSE(Holds(run.Stderr(), " - ORD"));
}

TEST(IntakeProcessTest, RequestIsAnsweredWhileAPollJobProbesASilentPrinter) {
  programtest::SilentPrinterRun p;
  ASSERT_TRUE(p.Start()) << p.run.Stderr();
  // The daily closing on COM1 waits for status answers on the main thread for about 40 s.
  ASSERT_TRUE(p.StartJob()) << p.run.Stderr();

  TestClient client(ProgramRun::kPort, p.run.ListenAddress());
  client.Send("POSNET#1#2\r\n");
  // Well inside the job, which is still probing the silent printer.
  EXPECT_EQ(client.Read(10, seconds(10)), "odebrano\r\n");
  EXPECT_EQ(JobRows(p.database), 2u);  // the closing's row and the request's
}

TEST(IntakeProcessTest, SilentConnectionsDoNotHoldTheQueue) {
  testsupport::TestDatabase database(testsupport::TestDatabase::Contents::kSchemaOnly);
  ProgramRun run;
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  ASSERT_TRUE(StartListening(run, database.Params().databaseName)) << run.Stderr();

  // Three connections that never send a line, opened some seconds apart and each renewed as soon
  // as the program closes it after its read time-out, so that one is always open.
  std::atomic<bool> stop{false};
  std::thread probes([&] {
    std::vector<std::unique_ptr<TestClient>> open;
    auto nextOpening = std::chrono::steady_clock::now();
    while (!stop) {
      if (open.size() < 3 && std::chrono::steady_clock::now() >= nextOpening) {
        open.push_back(std::make_unique<TestClient>(ProgramRun::kPort, run.ListenAddress()));
        nextOpening += seconds(3);
      }
      for (auto& client : open) {
        // Readable: the program has closed it (a silent connection is never answered).
        if (client->Readable(milliseconds(0))) {
          client = std::make_unique<TestClient>(ProgramRun::kPort, run.ListenAddress());
        }
      }
      std::this_thread::sleep_for(milliseconds(50));
    }
  });
  std::this_thread::sleep_for(milliseconds(200));  // the first one is open
  database.Execute(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) "
      "values (-100, 1, 'Z', 'POSNET', 1)");
  const bool printed = printer.WaitForFrames(1, seconds(30));
  stop = true;
  probes.join();
  ASSERT_TRUE(printed) << run.Stderr();
  EXPECT_EQ(printer.Frames()[0].body, "#r");
}

TEST(IntakeProcessTest, ControlBytesFromTheNetworkShowInCaretNotationInTheLog) {
  testsupport::TestDatabase database(testsupport::TestDatabase::Contents::kSchemaOnly);
  ProgramRun run;  // no printer on COM1: the receipt ends at its port and saves the log
  database.Execute("insert into orders (orders_id, operator_id) values (5, 1)");
  ASSERT_TRUE(StartListening(run, database.Params().databaseName)) << run.Stderr();

  // Fewer than three fields; a model too long for its column; a request that is stored.
  EXPECT_EQ(Exchange(run, "AB\x1b[2J\x07\x7f\rC#1"), "");
  EXPECT_EQ(Exchange(run, "\x1b[2J\x07X\rY-MODEL-TOO-LONG-FOR-IT#6#1"), "");
  EXPECT_EQ(Exchange(run, "\x1b[2J\x07P\rS#5#1"), "odebrano\r\n");
  ASSERT_TRUE(run.WaitForLogFile("ZAPIS", seconds(20))) << run.Stderr();

  // Values are stored as they came.
  const auto rows = database.Query("select fiskalna from paragony", {"fiskalna"});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("FISKALNA"), platform::db::Value(std::string("\x1b[2J\x07P\rS")));

  const std::string err = run.Stderr();
  const std::string file = fakes::ReadBytes(run.Dir() / "fisk.log");
  for (const std::string& text : {err, file}) {
    EXPECT_FALSE(Holds(text, "\x1b")) << text;
    EXPECT_FALSE(Holds(text, "\x07")) << text;
    EXPECT_FALSE(Holds(text, "\x7f")) << text;
  }
  // Standard error shows a lone CR as a line break; the file keeps CR only before LF.
  for (const char* line : {"NIEPOPRAWNE ZLECENIE: AB^[[2J^G^?^MC#1",
                           "NIEZAPISANE ZLECENIE: ^[[2J^GX^MY-MODEL-TOO-LONG-FOR-IT#6#1 - nieudane "
                           "dodanie",
                           "^[[2J^GP^MS - DRK"}) {
    EXPECT_TRUE(Holds(err, std::string("\n") + line + "\n")) << line << "\n" << err;
  }
  EXPECT_TRUE(Holds(err, "\"^[[2J^GX^MY-MODEL-TOO-LONG-FOR-IT\", 1)\n\n")) << err;
  for (std::size_t at = file.find('\r'); at != std::string::npos; at = file.find('\r', at + 1)) {
    EXPECT_EQ(file.substr(at, 2), "\r\n") << "a lone CR at " << at;
  }
  EXPECT_TRUE(Holds(file, "\r\n^[[2J^GP^MS - DRK\r\n")) << file;
}

// Another transaction holds the job table reserved: the request's insert waits as long as a job
// would, then the request ends as a refused one does. The terminal is never left hanging.
TEST(IntakeProcessTest, RequestWhileTheJobTableIsReservedEndsUnansweredWithinTheLockBound) {
  testsupport::TestDatabase database(testsupport::TestDatabase::Contents::kSchemaOnly);
  ProgramRun run;
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  ASSERT_TRUE(StartListening(run, database.Params().databaseName)) << run.Stderr();
  {
    const testsupport::TableReservation reservation(database.Params(), "PARAGONY");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Exchange(run, "POSNET#1001#1"), "");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, seconds(30)) << "two bounded waits of 5 s each, with room to spare";
    EXPECT_TRUE(run.WaitForStderr("NIEZAPISANE ZLECENIE: POSNET#1001#1 - nieudane dodanie"))
        << run.Stderr();
  }
  EXPECT_EQ(JobRows(database), 0u);
  EXPECT_TRUE(printer.Frames().empty());
}

// While a poll job holds the main thread on a silent printer, with logging on, every request finds
// the printer busy: each is answered and its connection closed at once, so no request takes a slot
// until the job ends and a twelfth terminal is served as fast as the first.
TEST(IntakeProcessTest, WithLoggingOnABusyPrinterHoldsNoConnectionSlot) {
  programtest::SilentPrinterRun p;
  ASSERT_TRUE(p.Start()) << p.run.Stderr();
  ASSERT_TRUE(p.StartJob()) << p.run.Stderr();
  const auto start = std::chrono::steady_clock::now();
  for (int request = 1; request <= 12; ++request) {
    EXPECT_EQ(Exchange(p.run, "POSNET#" + std::to_string(request) + "#1"), "odebrano\r\n")
        << request;
  }
  // The job probes the silent printer for about 40 s; the requests do not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(25));
  EXPECT_EQ(JobRows(p.database), 13u);
}

}  // namespace
