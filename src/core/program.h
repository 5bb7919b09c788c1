// What every window may ask of the program as a whole: its title line and
// its end.
#pragma once

#include <string>

#include "core/app.h"

namespace core {

// Who wrote the program, in the current language.
std::string AuthorshipLine(const App& app);
// The program's title and authorship followed by VersionText: the terminal's
// title bar and the head of a capture file.
std::string TitleLine(const App& app);

// The titles of the header that starts every capture file, printout and
// saved buffer.
inline constexpr const char* kCaptureTitle = "*** Capture Utility - ";
inline constexpr const char* kPrintTitle = "*** Print Buffer Utility - ";
inline constexpr const char* kSaveTitle = "*** Save Buffer Utility - ";
// The three header lines, each ended by CR LF: the banner with VersionText,
// `title` with the date and time of now, and an empty line.
std::string HeaderLines(const App& app, const char* title);

// Closes the port and asks the loop to end. No closing command file.
void EndProgram(App& app);

}  // namespace core
