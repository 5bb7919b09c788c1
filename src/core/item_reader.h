// Reads a file item by item, as every list file of the program is read: an
// item ends at a line end (CR LF, LF or CR) or at a comma, blanks at its start
// are skipped, and an item that begins with a double quote runs to the next
// double quote (what follows it up to the comma or line end is dropped).
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace core {

class ItemReader {
 public:
  // Items longer than this are cut; the rest of such an item is skipped.
  static constexpr std::size_t kMaxItem = 64 * 1024;

  explicit ItemReader(std::istream& in) : in_(in) {}
  // The next item, or nothing at the end of the input.
  std::optional<std::string> Next();

 private:
  std::istream& in_;
};

// Opens `name` in the current directory (found case-insensitively) and hands
// each item to `take`. False when the file cannot be opened.
bool ReadItems(const std::string& name, const std::function<void(const std::string&)>& take);

}  // namespace core
