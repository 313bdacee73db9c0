#pragma once

#include <QString>

namespace platform {

// The application's title, as the tray icon's tip and the message boxes show it: the program
// file's name without its folder and without everything from its first "." on, every character
// after the first in lower case.
QString TitleFromProgramPath(const QString& path);

// The title of the running program. Needs the QCoreApplication.
QString ApplicationTitle();

}  // namespace platform
