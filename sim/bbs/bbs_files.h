// The BBS's folders: which names a caller may use, and finding, reading and
// writing files there. Names come from the far end of a radio link, so none
// may reach outside the folder it is looked up in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// A plain file name: not empty, at most 64 characters, no directory part
// ("/", "\", ":"), no "..", no leading ".", no control characters.
bool IsSafeFileName(std::string_view name);
// The file of that name in `folder`, matched without regard to case.
std::optional<std::filesystem::path> FindInFolder(const std::string& folder,
                                                  const std::string& name);
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);
// Creates the folder when needed; false when the file cannot be written.
bool WriteNewFile(const std::string& folder, const std::string& name, std::string_view bytes);
// The FBB header's date field: `high` (8 hex digits) and the file's
// modification time (UTC) packed as a DOS time with a 0-based month, in hex.
std::string HeaderDateField(const std::filesystem::path& path, const std::string& high);

}  // namespace sim
