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

// What went wrong (Windows-1250), the file as named on this machine and the system's text.
std::string FileErrorText(const std::string& what, const std::filesystem::path& path, int error) {
  return what + platform::Utf8ToCp1250(path.string()) + ": " + platform::SystemErrorText(error);
}

// "Błąd zapisu" (write error) in Windows-1250.
[[noreturn]] void ThrowWriteError(const std::filesystem::path& path, int error) {
  throw std::runtime_error(
      FileErrorText("B\xB3\xB9"
                    "d zapisu ",
                    path, error));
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
  if (!file) {
    SayCannotOpenOnce(errno);
    return false;
  }

  view_.AddLine("ZAPIS - " + DateTimeText(clock_.Now()));
  for (const std::string& line : view_.ShownLines()) WriteLine(file.get(), line, file_);
  if (std::fflush(file.get()) != 0) ThrowWriteError(file_, errno);
  if (std::fclose(file.release()) != 0) ThrowWriteError(file_, errno);
  view_.Clear();
  cannotOpenSaid_ = false;
  return true;
}

// Marked before the box is shown: a box with a display may run the event loop, and a save handed
// over meanwhile must not show a second one.
void LogSave::SayCannotOpenOnce(int error) {
  if (cannotOpenSaid_) return;
  cannotOpenSaid_ = true;
  // "Nie można otworzyć pliku dziennika " in Windows-1250.
  boxes_.ShowError(FileErrorText("Nie mo\xBFna otworzy\xE6 pliku dziennika ", file_, error));
}

}  // namespace server
