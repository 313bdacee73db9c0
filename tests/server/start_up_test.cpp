/*
 * Checks FormCreate, the start-up that reads the ini file and compares the start code with the
 * secrets. It also creates and connects the database, starts the timer, applies the logging
 * setting and opens the TCP server. Recorder stands in for the message boxes and the TCP server,
 * and RecordingDatabase for the database; all of them write to one event list, so each test can
 * compare the exact order of what start-up did. Run gathers the services and turns any exception
 * that escapes FormCreate into an "error:" event, so errors are checked in that same order.
 */
#include "server/start_up.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/fakes/temp_folder.h"

namespace server {
namespace {

using platform::db::ConnectionParams;
using platform::db::DbError;

// Records every box, connection attempt and call that start-up makes.
struct Recorder : platform::MessageBoxes, TcpServerControl {
  void ShowMessage(const std::string& text) override { events.push_back("box: " + text); }
  void ShowError(const std::string& text) override { events.push_back("error: " + text); }
  // Returns listenFailure: empty means the server opened, and text is the failure that start-up
  // then reports.
  std::optional<std::string> Open(const std::string& host) override {
    events.push_back("tcp open: " + host);
    return listenFailure;
  }
  std::optional<std::string> listenFailure;
  std::vector<std::string> events;
};

// Records each connection attempt by its database name. With fails set, Connect throws a DbError
// after recording and Connected stays false. NewTransaction gives nullptr, so no statement can run
// on it.
class RecordingDatabase : public platform::db::Database {
 public:
  RecordingDatabase(ConnectionParams params, Recorder& recorder, bool fails)
      : params_(std::move(params)), recorder_(recorder), fails_(fails) {}
  const ConnectionParams& Params() const override { return params_; }
  void Connect() override {
    recorder_.events.push_back("connect: " + params_.databaseName);
    if (fails_) throw DbError("Unable to complete network request to host \"nowhere\".");
    connected_ = true;
  }
  bool Connected() const override { return connected_; }
  bool TestConnected() override { return connected_; }
  void Disconnect() override { connected_ = false; }
  std::unique_ptr<platform::db::Transaction> NewTransaction(
      platform::db::TransactionMode = platform::db::TransactionMode::kDefault) override {
    return nullptr;
  }

 private:
  ConnectionParams params_;
  Recorder& recorder_;
  bool fails_;
  bool connected_ = false;
};

class StartUpTest : public ::testing::Test {
 protected:
  // Every test starts with a known start code and password in the secrets, plus the version text
  // and the caption that the status window's second label joins.
  void SetUp() override {
    input_.currentDir = dir_;
    input_.secrets.secrets = platform::Secrets{"abcd123456", "masterkey"};
    input_.versionText = "1.0.0 (7)";
    input_.printerCaption = "Posnet";
  }

  void WriteIni(const std::string& content) {
    // Binary mode keeps the "\n" line ends exactly as written.
    std::ofstream(dir_ / "fiskalna.ini", std::ios::binary) << content;
  }
  std::string IniPath() const { return dir_.string() + "/fiskalna.ini"; }

  // Runs start-up; a thrown error is recorded as the standard error box would show it.
  void Run(std::vector<std::string> arguments) {
    input_.arguments = std::move(arguments);
    StartUpServices services{
        recorder_,
        window_,
        [this](const std::string& line) { recorder_.events.push_back("log: " + line); },
        recorder_,
        [this] { recorder_.events.push_back("terminate"); },
        [this] { recorder_.events.push_back("timer"); },
        [this](ConnectionParams params) {
          // Keeps a copy of the connection parameters, so tests can check them even when Connect
          // then throws.
          params_ = params;
          return std::make_unique<RecordingDatabase>(std::move(params), recorder_, failConnect_);
        },
        applyLogEnabled_};
    try {
      FormCreate(input_, services, *state_);
    } catch (const std::exception& e) {
      recorder_.events.push_back(std::string("error: ") + e.what());
    }
  }

  fakes::TempFolder folder_;
  // Refers into folder_, which is declared first and is therefore built before this member.
  const std::filesystem::path& dir_ = folder_.Path();
  StartUpInput input_;
  Recorder recorder_;
  PlainStatusWindow window_;
  // Held by pointer so that looping tests can swap in a fresh ProgramState before each Run.
  std::unique_ptr<ProgramState> state_ = std::make_unique<ProgramState>();
  ConnectionParams params_;
  bool failConnect_ = false;
  std::function<void(bool)> applyLogEnabled_;
};

const char* const kFullIni =
    "[terminal]\ntrm_id=2\n"
    "[general]\nserwerSQL=firebird\nserwerPos=127.0.0.1\ndatabasePos=/srv/pos.fdb\n"
    "[fiskalna]\ntimeout=250\nponowienie=1\nlogowanie=1\nscalanie=1\nscalanie_vat=0\n"
    "type=posnet\nip_host=127.0.0.1\n";

TEST_F(StartUpTest, CompleteStartUpReadsEverySettingAndOpensEverything) {
  WriteIni(kFullIni);
  // The code is given in upper case while the stored one is lower case, and no "terminate" event
  // follows, so the comparison ignores case. The database name joins serwerPos and databasePos
  // with ":", and type=posnet gives a rounding threshold of 4.
  Run({"ABCD123456", "fiskalna.ini"});
  EXPECT_EQ(recorder_.events,
            (std::vector<std::string>{"connect: 127.0.0.1:/srv/pos.fdb", "timer",
                                      "tcp open: 127.0.0.1", "log: Nas\xB3uchiwanie..."}));
  const Settings& s = state_->settings;
  EXPECT_EQ(s.TerminalId, "2");
  EXPECT_EQ(s.CommandDelay, 250);
  EXPECT_TRUE(s.RetryPrint && s.LogEnabled && s.MergeItems);
  EXPECT_FALSE(s.MergeByVat);
  EXPECT_EQ(s.RoundingThreshold, 4);
  // The password comes from the secrets, not from the ini file.
  EXPECT_EQ(params_.params, (std::vector<std::string>{"lc_ctype=WIN1250", "user_name=SYSDBA",
                                                      "password=masterkey"}));
  EXPECT_EQ(window_.Labels(), (StatusLabels{"127.0.0.1", "1.0.0 (7) Posnet", "/srv/pos.fdb", ""}));
}

// A server that does not listen must not be reported as listening.
TEST_F(StartUpTest, AServerThatCannotListenIsSaidInPlaceOfListening) {
  WriteIni(kFullIni);
  // The failure text goes into the log after the failure message and takes the place of the
  // listening line.
  recorder_.listenFailure = "127.0.0.1:31411: Address already in use";
  Run({"ABCD123456", "fiskalna.ini"});
  EXPECT_EQ(recorder_.events.back(),
            "log: Nie mo\xBF"
            "na nas\xB3uchiwa\xE6 na 127.0.0.1:31411: Address already in use");
  EXPECT_EQ(std::count(recorder_.events.begin(), recorder_.events.end(),
                       "log: Nas\xB3uchiwanie..."),
            0);
}

TEST_F(StartUpTest, NoArgumentsShowEveryMessageAndEndAtTheConnection) {
  failConnect_ = true;
  // With no arguments, both the start code and the ini name are missing. Each gives a "terminate",
  // and the ini file gives a box. Each missing [general] key gives its own box, which names the
  // folder path plus "/" because the ini name is empty. Start-up goes on to connect with an empty
  // host and path, and the thrown DbError ends it before the timer starts.
  Run({});
  const std::string path = dir_.string() + "/";
  EXPECT_EQ(recorder_.events,
            (std::vector<std::string>{
                "terminate", "box: z\xB3y plik ini", "terminate",
                "box: Brak parametru \"serwerSQL\" w sekcji \"general\" w pliku:\r" + path,
                "box: Brak parametru \"serwerPos\" w sekcji \"general\" w pliku:\r" + path,
                "box: Brak parametru \"databasePos\" w sekcji \"general\" w pliku:\r" + path,
                "connect: :", "error: Unable to complete network request to host \"nowhere\"."}));
  EXPECT_EQ(window_.Labels(), StatusLabels{});  // design captions stay
}

TEST_F(StartUpTest, WrongStartCodeRequestsTerminationYetStartUpRunsOn) {
  WriteIni(kFullIni);
  // The code is one character off, empty, or one character too long. Each requests termination
  // first, yet start-up still reaches the listening line.
  for (const char* code : {"abcd123457", "", "abcd1234567"}) {
    recorder_.events.clear();
    Run({code, "fiskalna.ini"});
    EXPECT_EQ(recorder_.events.front(), "terminate") << code;
    EXPECT_EQ(recorder_.events.back(), "log: Nas\xB3uchiwanie...") << code;
  }
}

TEST_F(StartUpTest, AnEmptyStartCodeNeverMatches) {
  WriteIni(kFullIni);
  input_.secrets.secrets = platform::Secrets{"", "masterkey"};
  Run({"", "fiskalna.ini"});
  EXPECT_EQ(recorder_.events.front(), "terminate");
}

TEST_F(StartUpTest, TheLoggingSettingIsAppliedBeforeTheTcpServerOpens) {
  WriteIni(kFullIni);
  applyLogEnabled_ = [this](bool enabled) {
    recorder_.events.push_back(enabled ? "logging on" : "logging off");
  };
  // The logging callback runs after the timer starts and before the TCP server opens.
  Run({"abcd123456", "fiskalna.ini"});
  EXPECT_EQ(recorder_.events,
            (std::vector<std::string>{"connect: 127.0.0.1:/srv/pos.fdb", "timer", "logging on",
                                      "tcp open: 127.0.0.1", "log: Nas\xB3uchiwanie..."}));
}

TEST_F(StartUpTest, UnusableSecretsFileSaysSoOnceAndNoCodeMatches) {
  WriteIni(kFullIni);
  // No secrets, only a problem text. That text is shown once in a box before the termination
  // request, and the password parameter is left empty.
  input_.secrets = {std::nullopt,
                    "Plik z has\xB3"
                    "ami /etc/fiskalna/secrets: nie istnieje."};
  Run({"", "fiskalna.ini"});
  EXPECT_EQ(recorder_.events[0], "box: " + input_.secrets.problem);
  EXPECT_EQ(recorder_.events[1], "terminate");
  EXPECT_EQ(params_.params.back(), "password=");
}

TEST_F(StartUpTest, TimeoutThatIsNoIntegerEndsStartUpBeforeTheLaterKeys) {
  // A timeout that is not an integer throws, and that error is the only event. Nothing is
  // connected, so POS1 stays null, and logowanie, which comes after it, is never read.
  for (const char* timeout : {"abc", "1.5"}) {
    recorder_.events.clear();
    state_ = std::make_unique<ProgramState>();
    WriteIni(
        std::string("[general]\nserwerSQL=x\nserwerPos=h\ndatabasePos=p\n[fiskalna]\ntimeout=") +
        timeout + "\nlogowanie=1\n");
    Run({"abcd123456", "fiskalna.ini"});
    EXPECT_EQ(recorder_.events, (std::vector<std::string>{std::string("error: '") + timeout +
                                                          "' is not a valid integer value"}));
    EXPECT_FALSE(state_->settings.LogEnabled);
    EXPECT_EQ(state_->POS1, nullptr);
  }
}

// Only "1" turns a flag on; "true", "2" and "yes" leave it off. The types posnet, Elzab1 and emar
// give a threshold of 4, while POSNET1, KORVAL and a missing type give 5. A negative timeout is
// kept as it is.
TEST_F(StartUpTest, SettingConversions) {
  const struct {
    const char* line;
    bool Settings::*flag;
    bool expected;
  } flags[] = {{"logowanie=1", &Settings::LogEnabled, true},
               {"logowanie=0", &Settings::LogEnabled, false},
               {"logowanie=true", &Settings::LogEnabled, false},
               {"logowanie=2", &Settings::LogEnabled, false},
               {"ponowienie=yes", &Settings::RetryPrint, false},
               {"scalanie_vat=1", &Settings::MergeByVat, true}};
  for (const auto& c : flags) {
    state_ = std::make_unique<ProgramState>();
    WriteIni(std::string("[fiskalna]\n") + c.line + "\n");
    Run({"abcd123456", "fiskalna.ini"});
    EXPECT_EQ(state_->settings.*c.flag, c.expected) << c.line;
  }
  const std::pair<const char*, int> types[] = {{"type=posnet", 4}, {"type=POSNET1", 5},
                                               {"type=Elzab1", 4}, {"type=emar", 4},
                                               {"type=KORVAL", 5}, {"", 5}};
  for (const auto& [line, threshold] : types) {
    state_ = std::make_unique<ProgramState>();
    WriteIni(std::string("[fiskalna]\n") + line + "\ntimeout=-5\n");
    Run({"abcd123456", "fiskalna.ini"});
    EXPECT_EQ(state_->settings.RoundingThreshold, threshold) << line;
    EXPECT_EQ(state_->settings.CommandDelay, -5);
  }
}

TEST_F(StartUpTest, MySqlSkipsHostAndPathAndTheirMessages) {
  WriteIni("[general]\nserwerSQL=MySql\nserwerPos=h\ndatabasePos=p\n");
  failConnect_ = true;
  Run({"abcd123456", "fiskalna.ini"});
  // With serwerSQL=MySql the host and path keys are not used: the database name is ":" even though
  // both keys are present, and no box comes before the connection.
  EXPECT_EQ(recorder_.events.front(), "connect: :");
}

TEST_F(StartUpTest, IniNameIsTakenRelativeToTheCurrentFolder) {
  std::filesystem::create_directories(dir_ / "conf");
  std::ofstream(dir_ / "conf" / "pos.ini") << kFullIni;
  // The ini name is joined to currentDir. dir() adds "/" to a folder unless it already ends in
  // one: "/srv" gives "/srv/", and "/" stays "/".
  Run({"abcd123456", "conf/pos.ini"});
  EXPECT_EQ(state_->settings.TerminalId, "2");
  EXPECT_EQ(dir("/"), "/");
  EXPECT_EQ(dir("/srv"), "/srv/");
}

}  // namespace
}  // namespace server
