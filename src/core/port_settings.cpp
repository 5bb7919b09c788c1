/*
 * Copies settings 1 to 12 into named port fields and joins these into a one-line description of
 * the port.
 */
#include "core/port_settings.h"

namespace core {

PortSettings PortSettings::FromSettings(const Settings& s) {
  PortSettings p;
  p.device = s[1];
  p.speed = s[2];
  p.parity = s[3];
  p.data_bits = s[4];
  p.stop_bits = s[5];
  // Only an exact "0" sets this; an empty or other value leaves ",RS" out of the description.
  p.rts_suppressed = s[6] == "0";
  p.rx_buffer = s[7];
  p.tx_buffer = s[8];
  p.cd_timeout = s[9];
  p.cs_timeout = s[10];
  p.ds_timeout = s[11];
  p.open_timeout = s[12];
  return p;
}

std::string PortSettings::Description() const {
  std::string d = device + speed;
  d += "," + parity + "," + data_bits + "," + stop_bits;
  if (rts_suppressed) d += ",RS";
  d += ",RB" + rx_buffer + ",TB" + tx_buffer;
  d += ",CD" + cd_timeout + ",CS" + cs_timeout + ",DS" + ds_timeout + ",OP" + open_timeout;
  return d;
}

}  // namespace core
