// The program's files live in the current directory and are named as on DOS:
// names are looked up case-insensitively, and a new file takes the name as given.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace core {

// The existing file whose name matches `name` without regard to case (an exact
// match first), or nothing. `name` may carry a directory part, which is used
// as it stands.
std::optional<std::filesystem::path> FindFile(const std::string& name);
// The path to open `name` for writing: the existing file of that name in any
// case, or `name` as given.
std::filesystem::path PathForWrite(const std::string& name);
// `name` in the folder the program's shared files are installed in
// (share/skydrift beside the program's bin folder, else the folder it was
// built for), or nothing when it is not there.
std::optional<std::filesystem::path> FindInstalledFile(const std::string& name);

}  // namespace core
