#pragma once

namespace platform {

// What the program does to its process before anything else, while it is the only thread.

// Opens /dev/null on each of descriptors 0 to 2 that the program was started without. Otherwise
// the first descriptors the program opens (the toolkit's, a port's, a file's) would take their
// numbers, and what is written to standard error would go into them. Must run before anything
// opens a descriptor.
void FillClosedStandardDescriptors();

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
