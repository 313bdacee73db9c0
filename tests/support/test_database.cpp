/*
 * Connects integration tests to the private Firebird server named by the FISKALNA_TEST_*
 * environment variables. It reads them once, builds connection parameters for a file on that
 * server, and runs the server's control script. TestDatabase copies a template file to a name of
 * its own and opens it to the server, then deletes it on destruction. Execute and Query each open
 * a fresh connection to that copy.
 */
#include "tests/support/test_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Unset and empty both count as missing, and either fails with a hint to run the tests through
// tools/test.sh.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(name) +
                             " is not set: integration tests need the private Firebird server; "
                             "run them with tools/test.sh");
  }
  return value;
}

void RunScript(const std::string& command) {
  // The script path is wrapped in single quotes, so it may contain spaces but not a single quote;
  // any nonzero exit status throws.
  const std::string line = "bash '" + Server().script + "' " + command;
  if (std::system(line.c_str()) != 0) throw std::runtime_error("failed: " + line);
}

// Prepares the statement and binds each named parameter, leaving execution or opening to the
// caller.
std::unique_ptr<platform::db::DataSet> Run(platform::db::Transaction& transaction,
                                           const std::string& sql, const Params& params) {
  auto data = transaction.NewDataSet();
  data->SetSql(sql);
  for (const auto& [name, value] : params) data->SetParam(name, value);
  return data;
}

}  // namespace

const TestServer& Server() {
  // Read on the first call only. If a variable is missing the initialization throws, and the next
  // call tries again.
  static const TestServer server{Env("FISKALNA_TEST_DB_HOST"), Env("FISKALNA_TEST_DB_PORT"),
                                 Env("FISKALNA_TEST_DB_PASSWORD"), Env("FISKALNA_TEST_DB_DIR"),
                                 Env("FISKALNA_TEST_SERVER_SCRIPT")};
  return server;
}

platform::db::ConnectionParams ParamsFor(const std::string& path) {
  const TestServer& server = Server();
  // The database name takes the form host/port:path, which is how the Firebird client addresses a
  // server on a given port.
  return {server.host + "/" + server.port + ":" + path,
          {"lc_ctype=WIN1250", "user_name=SYSDBA", "password=" + server.password}};
}

void StopServer() {
  RunScript("stop");
}
void StartServer() {
  RunScript("start");
}

TestDatabase::TestDatabase(Contents contents) {
  // Shared by all objects in the process. Together with the process id it gives each copy its own
  // name: the third database of process 4242 is test-4242-2.fdb.
  static std::atomic<int> counter{0};
  const fs::path dir = Server().dir;
  const fs::path source =
      dir / (contents == Contents::kSampleData ? "template-sample.fdb" : "template-schema.fdb");
  path_ = (dir / ("test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".fdb"))
              .string();
  // Overwrites any file left behind under the same name.
  fs::copy_file(source, path_, fs::copy_options::overwrite_existing);
  // The server runs as user firebird and must open the copy for writing.
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::group_write | fs::perms::others_read |
                             fs::perms::others_write);
}

TestDatabase::~TestDatabase() {
  // Errors are ignored so that the destructor never throws.
  std::error_code ignored;
  fs::remove(path_, ignored);
}

void TestDatabase::Execute(const std::string& sql, const testsupport::Params& params) const {
  auto db = platform::db::NewFirebirdDatabase(Params());
  db->Connect();
  auto transaction = db->NewTransaction();
  Run(*transaction, sql, params)->ExecSql();
  // The commit comes only after the statement succeeded, so nothing is committed if it throws.
  transaction->Commit();
}

std::vector<Row> TestDatabase::Query(const std::string& sql,
                                     const std::vector<std::string>& columns,
                                     const testsupport::Params& params) const {
  auto db = platform::db::NewFirebirdDatabase(Params());
  db->Connect();
  auto transaction = db->NewTransaction();
  auto data = Run(*transaction, sql, params);
  // The transaction is never committed; it ends when its objects go out of scope at return.
  data->Open();
  std::vector<Row> rows;
  for (; !data->Eof(); data->Next()) {
    Row& row = rows.emplace_back();
    for (const std::string& column : columns) {
      const platform::db::Field field = data->FieldByName(column);
      // Keyed by the field's own name, which can differ in case from the column asked for.
      row[field.Name()] = field.Raw();
    }
  }
  return rows;
}

}  // namespace testsupport
