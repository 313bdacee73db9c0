#include "server/log_save.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/text/cp1250.h"
#include "platform/text/system_error_text.h"
#include "server/date_time_text.h"

namespace server {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForAppend(const std::filesystem::path& path) {
  return File(std::fopen(path.c_str(), "ab"));
}

// "Błąd zapisu" (write error) in Windows-1250, the file and the system's text.
[[noreturn]] void ThrowWriteError(const std::filesystem::path& path, int error) {
  throw std::runtime_error(std::string("B\xB3\xB9"
                                       "d zapisu ") +
                           platform::Utf8ToCp1250(path.string()) + ": " +
                           platform::SystemErrorText(error));
}

void WriteLine(std::FILE* file, const std::string& line, const std::filesystem::path& path) {
  static constexpr char kLineEnd[] = "\r\n";
  if (std::fwrite(line.data(), 1, line.size(), file) != line.size() ||
      std::fwrite(kLineEnd, 1, 2, file) != 2) {
    ThrowWriteError(path, errno);
  }
}

}  // namespace

bool LogSave::Run() {
  std::error_code ignored;
  if (!std::filesystem::exists(file_, ignored)) OpenForAppend(file_);
  File file = OpenForAppend(file_);
  if (!file) file = OpenForAppend(file_);
  if (!file) return false;

  view_.AddLine("ZAPIS - " + DateTimeText(clock_.Now()));
  for (const std::string& line : view_.ShownLines()) WriteLine(file.get(), line, file_);
  if (std::fflush(file.get()) != 0) ThrowWriteError(file_, errno);
  if (std::fclose(file.release()) != 0) ThrowWriteError(file_, errno);
  view_.Clear();
  return true;
}

}  // namespace server
