/*
 * Finds and reads the file holding the start code and the database password. The file is refused
 * before it is read when stat fails, when it is no regular file, or when any group or other
 * permission bit is set, so mode 640 is refused and 600 is read.
 */
#include "platform/secrets/secrets_file.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/text/cp1250.h"

namespace platform {
namespace {

SecretsReading Refused(const std::filesystem::path& file, const char* reasonUtf8) {
  // Messages are written in UTF-8 and converted to Windows-1250, the encoding the caller expects.
  return {std::nullopt, Utf8ToCp1250("Plik z hasłami " + file.string() + ": " + reasonUtf8)};
}

void TakeLine(std::string line, Secrets& secrets) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const auto equals = line.find('=');
  // Lines are split at the first "=" and values are kept untrimmed; other names are ignored, and a
  // later line of the same name wins.
  if (equals == std::string::npos) return;
  const std::string name = line.substr(0, equals);
  if (name == "start_code") secrets.startCode = line.substr(equals + 1);
  if (name == "db_password") secrets.dbPassword = line.substr(equals + 1);
}

}  // namespace

std::filesystem::path SecretsFilePath() {
  const char* named = std::getenv("FISKALNA_SECRETS");
  // An empty variable counts as unset.
  return named != nullptr && *named != '\0' ? named : "/etc/fiskalna/secrets";
}

SecretsReading ReadSecretsFile(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return Refused(file, "nie istnieje lub jest niedostępny.");
  if (!S_ISREG(info.st_mode)) return Refused(file, "nie jest zwykłym plikiem.");
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return Refused(file, "mogą go czytać inni użytkownicy; ustaw uprawnienia 600.");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return Refused(file, "nie można go odczytać.");
  Secrets secrets;
  for (std::string line; std::getline(in, line);) TakeLine(line, secrets);
  // An empty start code would let an empty first argument start the program.
  if (secrets.startCode.empty()) return Refused(file, "brak wpisu start_code.");
  return {secrets, {}};
}

}  // namespace platform
