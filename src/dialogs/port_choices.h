// The entries of the serial port dialog's port list: what each shows and the
// settings line 1 value it stands for, and which typed values the program's
// port opening understands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/serial_channel.h"

namespace dialogs {

// The port list's width; a label is shortened to fit beside its scroll bar.
inline constexpr std::size_t kPortListWidth = 30;

struct PortChoice {
  std::string label;  // as the list shows it
  std::string value;  // as settings line 1 holds it
};

// "COM1:" and "COM2:" first (positions 0 and 1, as the settings always had
// them), the simulated station, Direwolf's KISS and AGW ports on this machine, then the
// serial devices present.
std::vector<PortChoice> PortChoices(const std::vector<core::SerialDevice>& devices, bool italian);

// A value the port opening can use: COM1:, COM2:, SIM:, host:port or a path,
// the last two after KISS: for a KISS TNC, and AGW:host:port[:N] for an AGW
// server.
bool IsPortValue(std::string_view value);

}  // namespace dialogs
