// The program's own options, taken from the command line before the toolkit
// sees it. Anything that is neither ours nor one of FINAL CUT's is an error,
// reported before the terminal is touched.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  bool help = false;
  bool version = false;
  std::string dir;         // --dir: the working directory to run in
  std::string transcript;  // --transcript: the line's traffic, both ways
  // What goes on to FINAL CUT: the program's name, then its own options.
  std::vector<std::string> toolkit_args;
  // Empty when the line is good; else one line naming what is wrong.
  std::string error;
};

CommandLine ParseCommandLine(int argc, const char* const argv[]);

// The text of --help above the toolkit's own options.
std::string UsageText();
std::string VersionLine();
