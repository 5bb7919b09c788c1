// A serial port as a ByteChannel, driven through POSIX termios.
//
// How it works
//   Open() maps the device ("COM1:" and "COM2:", in any case, are /dev/ttyS0 and
//   /dev/ttyS1; anything else is a path used as it stands, pseudo-terminals
//   included), opens it non-blocking without making it the controlling
//   terminal, saves its termios settings and puts it in raw mode: all 256 byte
//   values pass unchanged, no CR or LF translation, no echo, no signals, and no
//   flow control in the kernel (IXON, IXOFF and CRTSCTS off: XON and XOFF are
//   data the program reads itself). CLOCAL is set, so a lost carrier never hangs
//   the port up; DCD is watched by the program instead (CD below).
//
//   The port description fields, as this channel realises them:
//     speed      any rate termios knows (50 to 4000000); leading blanks are
//                ignored; any other value fails the open.
//     parity     N none; E even; O odd; S space and M mark (CMSPAR); PE even
//                parity with input parity checking (INPCK): a byte received
//                with a parity or framing error arrives as byte 0. Plain E sends
//                even parity but passes received bytes as they come.
//     data bits  5 to 8; stop bits 1 or 2; anything else fails the open.
//     RS         RTS is lowered after the open; without it RTS is raised.
//     CD, CS, DS before each write the channel waits up to that many ms for
//                DCD, CTS and DSR to be up (0: that line is not waited for),
//                polling every 5 ms with a real sleep; a line still down at its
//                time-out fails the write.
//     OP         the open waits up to that many ms for the lines whose CD, CS
//                or DS time-out is not 0, and fails if one stays down; OP0
//                does not wait (the writes still do).
//   A device without modem lines (a pseudo-terminal: TIOCMGET fails) counts as
//   having every line up; RTS changes that the device refuses are ignored.
//
// What each call promises
//   Open()   a configured channel, or null and a short reason in `error`.
//            Nothing throws.
//   Write()  all of the bytes handed to the kernel, or false: a line wait that
//            timed out, a write error, or output that does not leave within the
//            time it needs at the line rate (with what is already queued) plus
//            2 s.
//   Read()   never blocks: the bytes the kernel holds (up to `max`), 0 when
//            none wait, -1 after a hang-up or an error (the port is then dead;
//            close it).
//   Close()  waits at most 2 s for queued output to leave, restores the
//            termios settings found at the open and closes the device. The
//            destructor closes too; Close() twice is harmless.
#pragma once

#include <termios.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_channel.h"
#include "core/port_settings.h"

namespace core {

class SerialChannel final : public ByteChannel {
 public:
  static std::unique_ptr<SerialChannel> Open(const PortSettings& port, std::string& error);
  ~SerialChannel() override;
  SerialChannel(const SerialChannel&) = delete;
  SerialChannel& operator=(const SerialChannel&) = delete;

  bool Write(std::string_view bytes) override;
  long Read(char* out, std::size_t max) override;
  void Close() override;
  int InputFd() const override { return fd_; }

 private:
  struct LineWait {
    int line;  // TIOCM_CAR, TIOCM_CTS or TIOCM_DSR
    long ms;   // 0: not waited for
    const char* name;
  };

  SerialChannel() = default;
  // Waits until every line with a time-out is up: each for its own time-out
  // before a write (open_ms 0), all for open_ms at the open. The name of a
  // line still down then, or null.
  const char* WaitForLines(long open_ms) const;
  long QueuedOutput() const;

  int fd_ = -1;
  termios saved_{};
  bool has_modem_lines_ = false;
  LineWait waits_[3]{};
  double seconds_per_byte_ = 0;  // at the line rate, start, parity and stop bits included
};

// Sets `tio` (the device's settings as found) to raw mode with the speed,
// parity, data and stop bits of `port`; false and a reason when a field is not
// supported. Apart from Open() for tests: a pseudo-terminal keeps neither
// parity nor data bits.
bool SetPortTermios(const PortSettings& port, termios& tio, std::string& error);

// The device path a port description names: COM1: and COM2: (any case) are
// /dev/ttyS0 and /dev/ttyS1; anything else as it stands.
std::string SerialDevicePath(std::string_view device);

// A serial device present on this machine: the path to open (its stable
// /dev/serial/by-id/ name where it has one) and the device node it reaches.
struct SerialDevice {
  std::string path;
  std::string node;  // the same as path for a device without a by-id name
  bool operator==(const SerialDevice&) const = default;
};

// The serial devices present, for the serial port dialog to offer:
// /dev/serial/by-id/* first, then the /dev/ttyUSB* and /dev/ttyACM* that no
// by-id name reaches, each group sorted (ttyUSB2 before ttyUSB10).
std::vector<SerialDevice> ListSerialDevices(const std::filesystem::path& dev = "/dev");

}  // namespace core
