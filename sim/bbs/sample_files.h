// A few files for the BBS to offer when its folder is new, so that a first
// download works out of the box.
#pragma once

#include <string>

namespace sim {

// Creates `folder` with the sample files unless it exists already. False and
// `error` when it cannot be written.
bool WriteSampleFiles(const std::string& folder, std::string& error);

}  // namespace sim
