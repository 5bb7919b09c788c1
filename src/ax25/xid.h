// The information field of an XID frame (AX.25 2.2 parameter negotiation):
// format indicator 82, group identifier 80, the group's length (two bytes),
// then parameters as identifier, length and a big-endian value.
//
// A field left empty is absent from the frame: "the values in use hold" (or
// the defaults on a link that has negotiated nothing yet).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ax25 {

struct XidParams {
  std::optional<bool> full_duplex;  // classes of procedures; we are half duplex
  std::optional<bool> srej;         // HDLC optional functions: selective reject (else REJ)
  std::optional<bool> modulo128;    // HDLC optional functions: modulo 128 (else 8)
  std::optional<int> info_bytes;    // N1: the longest information field taken, in bytes
  std::optional<int> window;        // k: I frames outstanding taken, 1..127
  std::optional<int> ack_ms;        // T1 in milliseconds
  std::optional<int> retries;       // N2

  bool operator==(const XidParams&) const = default;
};

// `command`: the XID offers a choice (REJ and SREJ both where SREJ is true);
// a response names the one chosen.
std::string EncodeXid(const XidParams& p, bool command);

// False when the field is not an XID parameter field (format or group
// identifier wrong, lengths that run past the end or parameters of 0 or more
// than 4 bytes); parameters we do not know are skipped. An empty field is a
// valid XID with nothing in it.
bool ParseXid(std::string_view info, XidParams& out);

}  // namespace ax25
