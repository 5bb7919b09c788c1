// The MD2 message digest (RFC 1319), used to answer BBS password challenges.
#pragma once

#include <string>
#include <string_view>

namespace core {

// The digest of the bytes of `text` as 32 lower-case hexadecimal digits.
std::string Md2HexDigest(std::string_view text);

}  // namespace core
