// The local file a sender reads: found without regard to case, created empty
// when it does not exist (as the upload start has always done).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace yapp {

// Opens `name` for reading and sets `length`; false when it cannot be opened
// or is not a plain file (a directory, a device).
bool OpenFileToSend(const std::string& name, std::ifstream& file, std::int64_t& length);

}  // namespace yapp
