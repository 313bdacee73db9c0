#pragma once

namespace platform {

// What the program does to its process before anything else, while it is the only thread.

// Number texts are written with "." whatever the user's locale says. The C library's numeric
// locale is set to "C" now, while no other thread runs (setlocale is not safe once threads run),
// and the environment is made to name "C" for numbers so that the application object, which
// takes the user's locale from the environment for every category, keeps it. Other categories
// (dates and times among them) stay the user's.
void KeepNumbersInCLocale();

// A write to a pipe or socket whose reader has gone (standard error piped into a reader that
// ended, a terminal that closed its connection) fails with EPIPE instead of ending the program.
void IgnoreBrokenPipes();

}  // namespace platform
