// Writing a file so that it is never left half-written: the new text goes to
// a file beside the old one, which is renamed over it only once every byte is
// on disk. A full disk or a crash keeps the old file whole.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace core {

// Replaces (or creates) `target` with `text`. With `mode` the file gets exactly
// those access bits whatever it had before (the new file is created with them,
// so it is never readable by others on the way); without, a replaced file
// keeps its access bits and a new one gets the usual ones. Returns the reason
// when the file could not be written; the old file is then untouched.
std::optional<std::string> ReplaceFile(const std::filesystem::path& target, const std::string& text,
                                       std::optional<mode_t> mode = std::nullopt);

}  // namespace core
