/*
 * Turns argv into a CommandLine and checks up front the values the toolkit would complain about
 * too late. ParseCommandLine walks the words once from left to right and stops at the first fault,
 * which it leaves in `error`; the caller looks there before using the rest. Toolkit options
 * collect in toolkit_args in the order given, and those with a value are rewritten to the
 * "--name=value" form. Help and version only set a flag, so the words after them are still
 * checked.
 */
#include "app/command_line.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#ifndef SKYDRIFT_VERSION
#define SKYDRIFT_VERSION "unknown"
#endif

namespace {

// FINAL CUT's own options, passed through as they stand.
constexpr std::array<std::string_view, 9> kToolkitFlags = {
    "--no-mouse",        "--no-optimized-cursor", "--no-terminal-detection",
    "--no-terminal-data-request", "--no-color-change", "--no-sgr-optimizer",
    "--vgafont",         "--newfont",             "--dark-theme"};
// The toolkit reports a bad encoding only after it has set the terminal up,
// and then ends with status 0: its values are checked here instead.
constexpr std::array<std::string_view, 4> kEncodings = {"utf8", "vt100", "pc", "ascii"};

// Flags match whole and in their exact case: "--vgafont=1" is not one and ends as an unknown
// option.
bool IsToolkitFlag(std::string_view arg) {
  for (auto flag : kToolkitFlags)
    if (arg == flag) return true;
  return false;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Empty when the toolkit would take VALUE for --encoding, else what is wrong.
std::string EncodingError(const std::string& value) {
  // Compared in lower case, so "UTF8" passes as "utf8".
  for (auto encoding : kEncodings)
    if (Lower(value) == encoding) return {};
  return "option '--encoding' is utf8, vt100, pc or ascii, not '" + value + "'";
}

// The log file is opened by the toolkit only once the screen is set up.
std::string LogFileError(const std::string& value) {
  // Append mode creates a missing file and leaves the contents of an existing one alone, so the
  // trial costs the user no old log.
  std::FILE* f = std::fopen(value.c_str(), "a");
  if (!f) return "cannot write the log file '" + value + "': " + std::strerror(errno);
  std::fclose(f);
  return {};
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const argv[]) {
  CommandLine line;
  // This entry is there even with an empty argv: main takes toolkit_args[0] as the program's name.
  line.toolkit_args.push_back(argc > 0 && argv[0] ? argv[0] : "skydrift");
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option with a value takes it as the next word or after "=".
    auto value_of = [&](std::string_view name, std::string& out) {
      if (arg == name) {
        if (i + 1 >= argc) {
          line.error = "option '" + std::string(name) + "' needs a value";
          // True means "this option was meant", not "it is good": the chain below then stops here,
          // and the error set above is not replaced by "unknown option".
          return true;
        }
        // Moving `i` on keeps the loop from reading the value as an option. The next word is taken
        // whatever it looks like: "--dir --help" names a directory "--help".
        out = argv[++i];
      } else if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        // For "--dir=/tmp" the name has 5 characters, so the value starts at 6. The test for "="
        // keeps "--dirs" from passing as "--dir".
        out = std::string(arg.substr(name.size() + 1));
      } else {
        return false;
      }
      // Catches "--dir=" as well as an empty word after "--dir".
      if (out.empty() && line.error.empty())
        line.error = "option '" + std::string(name) + "' needs a value";
      return true;
    };
    std::string value;
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--version" || arg == "-V") {
      line.version = true;
    } else if (value_of("--dir", line.dir) || value_of("--transcript", line.transcript)) {
    } else if (value_of("--encoding", value)) {
      if (line.error.empty()) line.error = EncodingError(value);
      line.toolkit_args.push_back("--encoding=" + Lower(value));
    } else if (value_of("--log-file", value)) {
      // With no value there is already an error, and no file is tried.
      if (line.error.empty()) line.error = LogFileError(value);
      line.toolkit_args.push_back("--log-file=" + value);
    } else if (IsToolkitFlag(arg)) {
      line.toolkit_args.emplace_back(arg);
    } else {
      // Plain words without dashes end here too, as the program takes no operands.
      line.error = "unknown option '" + std::string(arg) + "'";
    }
    if (!line.error.empty()) break;
  }
  return line;
}

std::string VersionLine() {
  return std::string("skydrift ") + SKYDRIFT_VERSION;
}

std::string UsageText() {
  return R"(Usage: skydrift [OPTION]...
SKYDRIFT, a packet-radio terminal: it drives a TNC2-style TNC (or is its own
TNC over a KISS TNC such as Direwolf), shows the connection in a windowed text
screen (80x25 or larger, mouse and keyboard), moves files with YAPP, answers
BBS password challenges and runs an unattended download job.

Options:
  --dir DIR            run in DIR instead of the current directory
  --transcript FILE    log the line's traffic both ways with the time of day,
                       one line per burst: ">" to the TNC, "<" from it
  --version            print the version and exit
  -h, --help           print this help and exit

Files in the working directory (names are found in any case):
  SKYDRIFT.SET         the settings, created with defaults on first start
  SKYDRIFT.INI, .END   TNC commands sent at start and at the end
  skydrift.con         the connect list
  skydrift.txt         the prepared texts
  *.PWD                BBS password files
  skydrift.hlp         the help text (else the installed one)
  skydrift.sim         the world of the simulated station, when present
  SKYDRIFT.LOG         the download job's log, a line a try

The port is line 1 of SKYDRIFT.SET (the start window's "Set COM" edits it):
  COM1:, COM2:         /dev/ttyS0, /dev/ttyS1
  /dev/ttyUSB0         any serial device path
  host:port            a TNC behind a serial-over-TCP server
  KISS:host:port       a software TNC's KISS TCP port (Direwolf: KISS:127.0.0.1:8001)
  KISS:/dev/ttyUSB0    a KISS TNC on a serial line, at line 2's speed
  KISS:...:N           either on the KISS TNC's port N, 0 to 15 (0 when left out)
  AGW:host:port[:N]    a software modem's own AX.25 through its AGW port, radio
                       port N (0 when left out) (Direwolf: AGW:127.0.0.1:8000)
  SIM:                 the simulated station built into the program

)";
}
