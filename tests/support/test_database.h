#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/firebird/database.h"

namespace testsupport {

// The private Firebird server that tools/test.sh starts (FISKALNA_TEST_DB_* variables). When the
// variables are missing, Server() throws an error that tells to run tools/test.sh, which fails the
// test.
struct TestServer {
  std::string host;
  std::string port;
  std::string password;
  std::string dir;     // where test databases are made (user firebird can write there)
  std::string script;  // tools/db/test-server.sh
};
const TestServer& Server();

// The connection parameters for a database file on the test server: "127.0.0.1/PORT:/path",
// "lc_ctype=WIN1250", "user_name=SYSDBA", "password=...".
platform::db::ConnectionParams ParamsFor(const std::string& path);

// Stops and starts again the test server (same port and password), through its script. Tests
// that call these must run alone: see fiskalna_add_server_restart_test in CMakeLists.txt.
void StopServer();
void StartServer();

using Params = std::vector<std::pair<std::string, platform::db::Value>>;
using Row = std::map<std::string, platform::db::Value>;  // upper-cased column names

// A fresh sample point-of-sale database of its own for one test, copied from a template that the
// test server made at start (fast), and removed when the object is destroyed. Not thread-safe.
class TestDatabase {
 public:
  enum class Contents { kSampleData, kSchemaOnly };
  explicit TestDatabase(Contents contents = Contents::kSampleData);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const std::string& Path() const { return path_; }
  platform::db::ConnectionParams Params() const { return ParamsFor(path_); }

  // Runs one statement (":name" parameters) on a connection of its own and commits.
  void Execute(const std::string& sql, const testsupport::Params& params = {}) const;
  // Runs a query on a connection of its own: all its rows, with the columns named.
  std::vector<Row> Query(const std::string& sql, const std::vector<std::string>& columns,
                         const testsupport::Params& params = {}) const;

 private:
  std::string path_;
};

}  // namespace testsupport
