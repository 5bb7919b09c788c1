// The TNC channels the program can open: the simulated station for "SIM:",
// the TNC inside the program over a KISS TNC for "KISS:..." or on an AGW
// server's AX.25 for "AGW:...",
// and the serial ports and TCP addresses of this machine for the rest.
#pragma once

#include "core/byte_channel.h"
#include "core/clock.h"

core::ChannelFactory MakeChannelFactory(core::Clock& clock);
