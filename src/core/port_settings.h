// How the TNC's port is opened, taken from settings lines 1 to 12.
#pragma once

#include <string>

#include "core/settings.h"

namespace core {

struct PortSettings {
  std::string device;           // line 1 as stored: "COM1:", "COM2:", a path, "host:port" or "SIM:"
  std::string speed;            // line 2 as stored (leading blanks allowed)
  std::string parity;           // "N", "E", "O", "S", "M" or "PE"
  std::string data_bits;        // line 4
  std::string stop_bits;        // line 5
  bool rts_suppressed = false;  // "RS": RTS is not raised
  std::string rx_buffer, tx_buffer, cd_timeout, cs_timeout, ds_timeout, open_timeout;

  static PortSettings FromSettings(const Settings& s);
  // The port description: device and speed, then the fields with commas,
  // e.g. COM1:9600,N,8,1,RS,RB8192,TB4096,CD0,CS1000,DS1000,OP10000.
  std::string Description() const;
};

}  // namespace core
