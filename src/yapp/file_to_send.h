// The local file a sender reads, found without regard to case. A name that
// is not there is refused, never created: an empty upload helps nobody.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace yapp {

// Opens `name` for reading and sets `length`; false when it does not exist,
// cannot be opened or is not a plain file (a directory, a device).
bool OpenFileToSend(const std::string& name, std::ifstream& file, std::int64_t& length);

}  // namespace yapp
