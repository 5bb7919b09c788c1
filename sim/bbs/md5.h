// The MD5 message digest (RFC 1321), for the FBB 7 sysop challenge.
#pragma once

#include <string>
#include <string_view>

namespace sim {

// The digest of the bytes of `text` as 32 lower-case hexadecimal digits.
std::string Md5HexDigest(std::string_view text);

}  // namespace sim
