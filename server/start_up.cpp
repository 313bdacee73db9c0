/*
 * Fills the program's Settings from the command line, the INI file and the secrets reading, then
 * opens the main database connection POS1, starts the poll timer, fills the status window's labels
 * and opens the TCP server. Run performs the steps in a fixed order because later steps read what
 * earlier ones stored. The INI name must be taken before any key is read, and the database keys
 * must be read before connecting. Settings is reached through a reference into ProgramState, so
 * each step writes straight into the caller's state.
 */
#include "server/start_up.h"

#include "platform/ini/ini_file.h"
#include "platform/text/cp1250.h"
#include "platform/text/str_to_int.h"

namespace server {
namespace {

const char* const kBadIniFile = "z\xB3y plik ini";     // "zły plik ini"
const char* const kListening = "Nas\xB3uchiwanie...";  // "Nasłuchiwanie..."
// "Nie można nasłuchiwać na " (cannot listen on), then where and why.
const char* const kCannotListen =
    "Nie mo\xBF"
    "na nas\xB3uchiwa\xE6 na ";

std::string MissingKeyMessage(const std::string& key, const std::string& iniPath) {
  return "Brak parametru \"" + key + "\" w sekcji \"general\" w pliku:\r" + iniPath;
}

// settings_ aliases state.settings, so every read step below writes straight into ProgramState;
// all four members are references and must outlive the object.
class StartUp {
 public:
  StartUp(const StartUpInput& input, StartUpServices& services, ProgramState& state)
      : input_(input), services_(services), state_(state), settings_(state.settings) {}

  void Run() {
    state_.counters.PrintBusy = 0;
    CheckStartCode();
    // Must precede the key reads: IniPath is built from IniFileName.
    TakeIniFileName();
    ReadDatabaseKeys();
    ReadPrintingKeys();
    // Uses the host and path that ReadDatabaseKeys stored.
    ConnectDatabase();
    state_.counters.ClientThreadCount = 0;
    services_.enableTimer();
    FillLabels();
    // The callback is optional and is called only when it has been set.
    if (services_.applyLogEnabled) services_.applyLogEnabled(settings_.LogEnabled);
    // A server that does not listen must not be reported as listening: terminals would get
    // "connection refused" while the window says all is well.
    const auto failure = services_.tcpServer.Open(settings_.listenAddress);
    // An engaged optional holds "ADDRESS:PORT: REASON", which is appended to the cannot-listen
    // text.
    services_.addLogLine(failure ? kCannotListen + *failure : std::string(kListening));
  }

 private:
  // Each Key call rebuilds this path and asks ReadIniValue afresh; for example, folder "/opt/srv"
  // and name "a.ini" give "/opt/srv/a.ini".
  std::string IniPath() const { return dir(input_.currentDir.string()) + settings_.IniFileName; }
  std::string Key(const char* section, const char* key) const {
    return platform::ReadIniValue(IniPath(), section, key);
  }
  // Arguments exclude the program name: index 0 is the start code and index 1 is the INI name. A
  // missing argument reads as an empty string.
  std::string Argument(std::size_t index) const {
    return index < input_.arguments.size() ? input_.arguments[index] : std::string();
  }

  // Termination is requested when the secrets are unreadable, the expected code is empty, or the
  // lowercased first argument differs. Because of the empty check, an empty argument never
  // matches.
  void CheckStartCode() {
    if (!input_.secrets.secrets) services_.boxes.ShowMessage(input_.secrets.problem);
    const std::string expected = input_.secrets.secrets ? input_.secrets.secrets->startCode : "";
    // Without a readable secrets file no start code can match.
    if (!input_.secrets.secrets || expected.empty() ||
        platform::LowerAscii(Argument(0)) != expected) {
      services_.requestTermination();
    }
  }

  void TakeIniFileName() {
    // Without a second argument, IniFileName keeps its earlier value, since Run goes on after the
    // termination request.
    if (!Argument(1).empty()) {
      settings_.IniFileName = Argument(1);
      return;
    }
    services_.boxes.ShowMessage(kBadIniFile);
    services_.requestTermination();
  }

  void ReadDatabaseKeys() {
    // An empty trm_id leaves the earlier TerminalId in place.
    if (const auto id = Key("terminal", "trm_id"); !id.empty()) settings_.TerminalId = id;
    settings_.databaseKind = Key("general", "serwerSQL");
    if (settings_.databaseKind.empty()) {
      services_.boxes.ShowMessage(MissingKeyMessage("serwerSQL", IniPath()));
    }
    // The comparison is case-insensitive, so "mysql" also matches; the host and path are then left
    // unread.
    if (platform::UpperAscii(settings_.databaseKind) == "MYSQL") return;
    settings_.databaseHost = Key("general", "serwerPos");
    if (settings_.databaseHost.empty()) {
      services_.boxes.ShowMessage(MissingKeyMessage("serwerPos", IniPath()));
    }
    settings_.databasePath = Key("general", "databasePos");
    if (settings_.databasePath.empty()) {
      services_.boxes.ShowMessage(MissingKeyMessage("databasePos", IniPath()));
    }
  }

  void ReadPrintingKeys() {
    const auto timeout = Key("fiskalna", "timeout");
    // A missing timeout gives 0. Any other text goes to StrToInt, which throws on a non-integer
    // and ends start-up.
    settings_.CommandDelay = timeout.empty() ? 0 : platform::StrToInt(timeout);
    // RetryPrint is true only for exactly "1", and false when the key is missing.
    settings_.RetryPrint = Key("fiskalna", "ponowienie") == "1";
    ReadFlag("logowanie", settings_.LogEnabled);
    ReadFlag("scalanie", settings_.MergeItems);
    ReadFlag("scalanie_vat", settings_.MergeByVat);
    const auto type = platform::UpperAscii(Key("fiskalna", "type"));
    settings_.RoundingThreshold = 5;
    // The match is exact after uppercasing: "posnet2" gives 4, while "POSNET 2" keeps 5.
    for (const char* model : {"POSNET", "POSNET2", "ELZAB1", "POSNET3", "EMAR"}) {
      if (type == model) settings_.RoundingThreshold = 4;
    }
    // An empty address means every interface.
    settings_.listenAddress = Key("fiskalna", "ip_host");
  }

  void ReadFlag(const char* key, bool& flag) {
    // Unlike RetryPrint, a missing key keeps the flag's earlier value.
    if (const auto value = Key("fiskalna", key); !value.empty()) flag = value == "1";
  }

  void ConnectDatabase() {
    const std::string password =
        input_.secrets.secrets ? input_.secrets.secrets->dbPassword : std::string();
    // For example, host "srv" and path "C:/db.fdb" give "srv:C:/db.fdb". The password is empty
    // when the secrets are unreadable.
    platform::db::ConnectionParams params{
        settings_.databaseHost + ":" + settings_.databasePath,
        {"lc_ctype=WIN1250", "user_name=SYSDBA", "password=" + password}};
    state_.POS1 = services_.openDatabase(std::move(params));
    state_.POS1->Connect();
  }

  void FillLabels() {
    services_.window.SetLabels({settings_.listenAddress,
                                input_.versionText + " " + input_.printerCaption,
                                settings_.databasePath, ""});
  }

  const StartUpInput& input_;
  StartUpServices& services_;
  ProgramState& state_;
  Settings& settings_;
};

}  // namespace

std::string dir(const std::string& path) {
  // An empty path gives "/", and "C:/srv" gives "C:/srv/".
  return !path.empty() && path.back() == '/' ? path : path + "/";
}

void FormCreate(const StartUpInput& input, StartUpServices& services, ProgramState& state) {
  StartUp(input, services, state).Run();
}

}  // namespace server
