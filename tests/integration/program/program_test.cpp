// The program as a process: start-up's outcomes seen from outside, without a display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/fakes/temp_folder.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace {

// A run of fiskalna in a folder of its own, with its standard error in a file.
class ProgramRun {
 public:
  ProgramRun() { WriteSecrets("abcd123456", testsupport::Server().password, 0600); }
  ~ProgramRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void WriteSecrets(const std::string& code, const std::string& password, mode_t mode) {
    std::ofstream(dir_ / "secrets")
        << "start_code=" << code << "\ndb_password=" << password << "\n";
    ::chmod((dir_ / "secrets").c_str(), mode);
  }
  void WriteIni(const std::string& databaseName) {
    const auto colon = databaseName.find(':', databaseName.find('/'));
    std::ofstream(dir_ / "fiskalna.ini")
        << "[terminal]\ntrm_id=1\n[general]\nserwerSQL=firebird\nserwerPos="
        << databaseName.substr(0, colon) << "\ndatabasePos=" << databaseName.substr(colon + 1)
        << "\n[fiskalna]\nlogowanie=1\nip_host=127.0.0.1\n";
  }

  void Start(std::vector<std::string> arguments) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::chdir(dir_.c_str());
      const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(err, 2);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv("FISKALNA_SECRETS", (dir_ / "secrets").c_str(), 1);
      ::setenv("FISKALNA_DRIVE_C", dir_.c_str(), 1);
      ::setenv("FISKALNA_COM_DIR", dir_.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(FISKALNA_PROGRAM)};
      for (auto& a : arguments) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(FISKALNA_PROGRAM, argv.data());
      ::_exit(127);
    }
  }

  // The exit status, or -1 when the program still runs after the given time.
  int WaitForExit(std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  bool WaitForStderr(const std::string& text, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Stderr().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string Stderr() const {
    std::ifstream in(dir_ / "stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void Signal(int number) const { ::kill(pid_, number); }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  fakes::TempFolder folder_;
  const std::filesystem::path& dir_ = folder_.Path();
  pid_t pid_ = -1;
};

TEST(ProgramTest, CompleteStartUpListensPollsPrintsReportsAndStopsOnSigterm) {
  testsupport::TestDatabase database(testsupport::TestDatabase::Contents::kSchemaOnly);
  ProgramRun run;
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  run.WriteIni(database.Params().databaseName);
  run.Start({"ABCD123456", "fiskalna.ini"});
  ASSERT_TRUE(run.WaitForStderr("Nasłuchiwanie...", std::chrono::seconds(20))) << run.Stderr();
  const auto rowsLeft = [&database] {
    return database.Query("select orders_id from paragony", {"orders_id"}).size();
  };

  // Within two poll ticks of the insert the report is printed and its rows are gone.
  database.Execute(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) "
      "values (-100, 1, 'Z', 'POSNET', 1)");
  ASSERT_TRUE(printer.WaitForFrames(1, std::chrono::milliseconds(2500))) << run.Stderr();
  EXPECT_EQ(printer.Frames()[0].body, "#r");
  database.Execute(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, data_od, data_do) "
      "values (-100, 1, 'O', 'POSNET', 1, '2026-03-01 13:45', '2026-03-31')");
  ASSERT_TRUE(printer.WaitForFrames(2, std::chrono::milliseconds(2500))) << run.Stderr();
  EXPECT_EQ(printer.Frames()[1].body, "26;3;1;26;3;31;1#o");
  EXPECT_EQ(rowsLeft(), 0u);  // removed and committed before the report was sent

  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(), 0) << run.Stderr();
  std::ifstream logFile(run.Dir() / "fisk.log", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(logFile, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line.rfind("ZAPIS - ", 0) == 0 ? "ZAPIS - " : line);
  }
  const std::vector<std::string> oneReport = {"begin", "  zmknieci trm:1", "end", "ZAPIS - "};
  std::vector<std::string> expected = {"Nas\xB3uchiwanie..."};  // start-up's line, saved too
  expected.insert(expected.end(), oneReport.begin(), oneReport.end());
  expected.insert(expected.end(), oneReport.begin(), oneReport.end());
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(run.Stderr().find(testsupport::Server().password), std::string::npos);
}

TEST(ProgramTest, StartUpOutcomesWithoutADisplay) {
  const struct {
    std::vector<std::string> arguments;
    const char* iniDatabase;  // nullptr: no INI file
    mode_t secretsMode;
    int exitStatus;
    std::vector<std::string> stderrHolds;
  } cases[] = {
      // No arguments: every message, then the failed connection; termination was requested.
      {{},
       nullptr,
       0600,
       2,
       {"zły plik ini", "Brak parametru \"serwerSQL\"", "Brak parametru \"databasePos\""}},
      // A database that is not there: the error on standard error, then the program ends.
      {{"abcd123456", "fiskalna.ini"}, "127.0.0.1/1:/nowhere/pos.fdb", 0600, 1, {"127.0.0.1"}},
      // A secrets file that others may read: one message naming it; no code matches.
      {{"abcd123456", "fiskalna.ini"},
       "127.0.0.1/1:/nowhere/pos.fdb",
       0644,
       2,
       {"mogą go czytać inni użytkownicy"}},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    if (c.iniDatabase) run.WriteIni(c.iniDatabase);
    run.WriteSecrets("abcd123456", "topsecret", c.secretsMode);
    run.Start(c.arguments);
    EXPECT_EQ(run.WaitForExit(), c.exitStatus) << run.Stderr();
    for (const auto& text : c.stderrHolds) {
      EXPECT_NE(run.Stderr().find(text), std::string::npos) << text << "\n" << run.Stderr();
    }
    EXPECT_EQ(run.Stderr().find("topsecret"), std::string::npos);
  }
}

}  // namespace
