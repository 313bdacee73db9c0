#pragma once

// The program fiskalna run as a process, without a display unless a test asks for one, for tests
// that see it only from outside: its standard error, its log file, the frames on its printer's
// line, its TCP answers and the rows of its database (and, on a display, its windows).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/fakes/temp_folder.h"
#include "tests/support/test_database.h"

namespace programtest {

// A run of fiskalna in a folder of its own (its current folder, drive "c:\" and COM folder), with
// its standard error in stderr.txt there. Each run listens on an address of its own in
// 127.0.0.0/8, so runs of several test programs at once never meet on port 31411.
class ProgramRun {
 public:
  static constexpr std::uint16_t kPort = 31411;

  ProgramRun() : listenAddress_(RandomLoopbackAddress()) {
    WriteSecrets("abcd123456", testsupport::Server().password, 0600);
  }
  ~ProgramRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  void WriteSecrets(const std::string& code, const std::string& password, mode_t mode) {
    std::ofstream(dir_ / "secrets")
        << "start_code=" << code << "\ndb_password=" << password << "\n";
    ::chmod((dir_ / "secrets").c_str(), mode);
  }
  // An INI file for terminal 1 on the database, logging on, listening on ListenAddress();
  // fiskalnaLines are added to the section "fiskalna" (later keys of the same name do not count).
  void WriteIni(const std::string& databaseName, const std::string& fiskalnaLines = "") {
    const auto colon = databaseName.find(':', databaseName.find('/'));
    std::ofstream(dir_ / "fiskalna.ini")
        << "[terminal]\ntrm_id=1\n[general]\nserwerSQL=firebird\nserwerPos="
        << databaseName.substr(0, colon) << "\ndatabasePos=" << databaseName.substr(colon + 1)
        << "\n[fiskalna]\n"
        << fiskalnaLines << "logowanie=1\nip_host=" << listenAddress_ << "\n";
  }

  // The standard descriptors (0 to 2) that the next Start leaves closed in the program.
  void LeaveClosedAtStart(std::vector<int> descriptors) { closedAtStart_ = std::move(descriptors); }

  // Starts fiskalna with the arguments; standard error goes to stderr.txt unless stderrFd is
  // given (a descriptor of the caller, such as the write end of a pipe) or it is left closed.
  // env: further variables; QT_QPA_PLATFORM=xcb runs it on the display that DISPLAY names.
  void Start(std::vector<std::string> arguments = {"abcd123456", "fiskalna.ini"},
             const std::vector<std::pair<std::string, std::string>>& env = {}, int stderrFd = -1) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::chdir(dir_.c_str());
      const int err =
          stderrFd >= 0 ? stderrFd : ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(err, 2);
      if (err != 2) ::close(err);
      for (int fd : closedAtStart_) ::close(fd);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv("FISKALNA_SECRETS", (dir_ / "secrets").c_str(), 1);
      ::setenv("FISKALNA_DRIVE_C", dir_.c_str(), 1);
      ::setenv("FISKALNA_COM_DIR", dir_.c_str(), 1);
      for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(FISKALNA_PROGRAM)};
      for (auto& a : arguments) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(FISKALNA_PROGRAM, argv.data());
      ::_exit(127);
    }
  }

  // The exit status (128 + the signal for a killed program), or -1 when the program still runs
  // after the given time.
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
  bool Running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }

  bool WaitForStderr(const std::string& text,
                     std::chrono::seconds limit = std::chrono::seconds(20)) const {
    return WaitFor([&] { return Stderr().find(text) != std::string::npos; }, limit);
  }
  // Waits until the condition holds; false when it still does not after the limit.
  template <typename Condition>
  static bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
  }

  // Waits until fisk.log holds the text (Windows-1250 bytes); false when it does not within the
  // limit.
  bool WaitForLogFile(const std::string& text,
                      std::chrono::seconds limit = std::chrono::seconds(20)) const {
    return WaitFor(
        [&] { return fakes::ReadBytes(dir_ / "fisk.log").find(text) != std::string::npos; }, limit);
  }
  // Waits until a line of fisk.log (LogFileLines) begins with the text.
  bool WaitForLogFileLine(const std::string& start,
                          std::chrono::seconds limit = std::chrono::seconds(20)) const {
    return WaitFor(
        [&] {
          for (const auto& line : LogFileLines()) {
            if (line.rfind(start, 0) == 0) return true;
          }
          return false;
        },
        limit);
  }

  // Standard error as the program wrote it (UTF-8).
  std::string Stderr() const { return fakes::ReadBytes(dir_ / "stderr.txt"); }
  // The lines of fisk.log (Windows-1250) without their CR LF; the date and time after "ZAPIS - "
  // are dropped.
  std::vector<std::string> LogFileLines() const {
    std::vector<std::string> lines;
    std::istringstream in(fakes::ReadBytes(dir_ / "fisk.log"));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line.rfind("ZAPIS - ", 0) == 0 ? "ZAPIS - " : line);
    }
    return lines;
  }

  // Signals the program while it runs; once it has ended (and was waited for) nothing is sent:
  // kill with a pid of -1 would signal every process of the user.
  void Signal(int number) const {
    if (pid_ > 0) ::kill(pid_, number);
  }
  // Whether a signal sent to the program waits to be taken: the program blocks its stop signals,
  // so one stays pending until the program has read it.
  bool SignalPending(int number) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("ShdPnd:", 0) == 0) {
        return ((std::stoull(line.substr(7), nullptr, 16) >> (number - 1)) & 1U) != 0;
      }
    }
    return false;
  }
  // What the program's descriptor names ("/dev/null", "pipe:[...]"); empty when it is closed.
  std::string DescriptorTarget(int fd) const {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(
        "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd), error);
    return error ? std::string() : target.string();
  }
  pid_t Pid() const { return pid_; }
  const std::filesystem::path& Dir() const { return dir_; }
  const std::string& ListenAddress() const { return listenAddress_; }

 private:
  static std::string RandomLoopbackAddress() {
    std::random_device seed;
    std::uniform_int_distribution<int> part(1, 254);
    return "127." + std::to_string(part(seed)) + "." + std::to_string(part(seed)) + "." +
           std::to_string(part(seed));
  }

  fakes::TempFolder folder_;
  const std::filesystem::path& dir_ = folder_.Path();
  std::string listenAddress_;
  std::vector<int> closedAtStart_;
  pid_t pid_ = -1;
};

}  // namespace programtest
