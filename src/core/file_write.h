// Writing a file so that a failure never costs what was there: the new
// content goes into a temporary file beside it, is flushed to the disk, and
// only then takes the old file's place. A full disk, a crash or a file that
// cannot be read leaves the old file as it was.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace core {

enum class WriteMode {
  kAppend,   // the old content (if any), then `bytes`
  kReplace,  // `bytes` alone
};

// Writes `name` (found case-insensitively in its directory; a new file takes
// the name as given). With `access` the file gets exactly those bits (it is
// never readable by others on the way); without, an existing file keeps its
// bits and a new one gets the usual ones. A symbolic link keeps pointing at
// the file it names. An existing file that the user may not write is
// refused. False and a short reason in `error` when the file was not written;
// the old file is then untouched.
bool WriteFileSafely(const std::string& name, std::string_view bytes, WriteMode mode,
                     std::string& error, std::optional<mode_t> access = std::nullopt);

// Why the existing file `target` may not be replaced by a save (it is not a
// plain file, or the user may not write it), or nothing when it may. Saves
// that put a new file in its place by a rename, which needs only the
// directory, ask this first.
std::optional<std::string> WhyNotReplaceable(const std::string& target);

// The same for a whole new content: the reason when it failed, else nothing.
std::optional<std::string> ReplaceFile(const std::string& name, std::string_view bytes,
                                       std::optional<mode_t> access = std::nullopt);

// What a window says when a save failed, in the language of the window:
// "Not saved: " and the file, then the reason in brackets.
std::string NotSavedText(bool italian, const std::string& name, const std::string& reason);

}  // namespace core
