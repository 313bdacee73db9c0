#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/message_boxes.h"
#include "platform/firebird/database.h"
#include "platform/secrets/secrets_file.h"
#include "server/settings.h"
#include "server/status_window.h"
#include "server/tcp_server_control.h"

namespace server {

using DatabaseFactory =
    std::function<std::unique_ptr<platform::db::Database>(platform::db::ConnectionParams)>;

// What start-up reads: the command line (without the program name), the current folder, the
// secrets file's content and the texts of the status window's version label.
struct StartUpInput {
  std::vector<std::string> arguments;
  std::filesystem::path currentDir;
  platform::SecretsReading secrets;
  std::string versionText;
  std::string printerCaption;
};

// What start-up uses; everything is owned by the caller and used on the main thread.
struct StartUpServices {
  platform::MessageBoxes& boxes;
  StatusWindow& window;
  std::function<void(const std::string&)> addLogLine;  // adds a line whatever LogEnabled says
  TcpServerControl& tcpServer;
  std::function<void()> requestTermination;  // the program ends when its event loop starts
  std::function<void()> enableTimer;         // starts the 1000 ms poll timer
  DatabaseFactory openDatabase;
  // Takes the logging setting before the TCP server opens, so a request never misses it.
  std::function<void(bool)> applyLogEnabled;
};

// What start-up sets up: the settings, the counters and the main connection POS1.
struct ProgramState {
  Settings settings;
  SharedCounters counters;
  std::unique_ptr<platform::db::Database> POS1;
};

// The INI path: the folder with a "/" at its end (none added when it has one), then the name.
std::string dir(const std::string& path);

// The program's start-up, step by step. A termination request does not stop it. An error that
// ends it (a timeout that is no integer, a connection that fails) is thrown to the caller, which
// shows it in the standard error box; what comes after that step is then left undone. Its last
// line is "Nasłuchiwanie...", or, when the TCP server cannot listen, a line saying where and why.
void FormCreate(const StartUpInput& input, StartUpServices& services, ProgramState& state);

}  // namespace server
