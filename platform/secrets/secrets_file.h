#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The settings kept outside the INI file: the start code and the database password. They live in
// a file of lines "start_code=..." and "db_password=..." that only its owner may read; neither
// value is ever shown or logged.
struct Secrets {
  std::string startCode;
  std::string dbPassword;
};

struct SecretsReading {
  std::optional<Secrets> secrets;
  // When the file cannot be used: one message (Windows-1250) naming the file and why, without
  // any of its content.
  std::string problem;
};

// $FISKALNA_SECRETS, or /etc/fiskalna/secrets when it is not set.
std::filesystem::path SecretsFilePath();

// Reads the file. A missing or unreadable file, or one that the group or others may read, is
// refused (as .pgpass is).
SecretsReading ReadSecretsFile(const std::filesystem::path& file);

}  // namespace platform
