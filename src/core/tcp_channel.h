// A TNC behind a serial-over-network server, reached as "host:port" over TCP.
//
// Open() resolves the host (getaddrinfo, IPv4 or IPv6; "[::1]:8001" for a
// literal IPv6 address) and connects to each address in turn until one answers
// within the time-out. The socket is non-blocking, with TCP_NODELAY so a short
// TNC command leaves at once. The bytes pass unchanged both ways.
//
// What each call promises
//   Open()   a connected channel, or null and a short reason in `error`.
//   Write()  all of the bytes sent, or false when the connection failed or the
//            peer took no byte for `timeout_ms` (the open time-out, at least 1 s).
//   Read()   never blocks: the bytes waiting (up to `max`), 0 when none wait,
//            -1 once the peer has closed or the connection failed.
//   Close()  closes the socket; harmless twice.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/byte_channel.h"

namespace core {

// True for "host:port", "host" not empty and no '/' anywhere (so never a
// device path and never "COM1:"), whatever "port" is: such a value is meant
// as a TCP address, and a port that is not one is refused, never taken as a
// device.
bool IsTcpAddress(std::string_view device);
// Why the port of such an address cannot be used: not a number from 1 to
// 65535 written in digits ("the port number \"99999\" must be a whole number
// from 1 to 65535"); empty when it can, or when `device` is no TCP address.
std::string TcpPortProblem(std::string_view device, bool italian);

struct NumberRange;
// The ":N" after a line 1 address that names a port of the device beyond it
// (an AGW server's radio port, a KISS TNC's port): after "host:port" a third
// part ("[::1]:8000:1" too), after a device path only digits at the end, as a
// path may have colons of its own. Takes it off `address` into `number` and
// returns an empty text (nothing is taken without one), or why it is no whole
// number in `range`, naming it `what` (English) or `what_italian`.
std::string TakePortSuffix(std::string_view& address, bool path, const NumberRange& range,
                           std::string_view what, std::string_view what_italian, bool italian,
                           int& number);

class TcpChannel final : public ByteChannel {
 public:
  // On a failure `error` is the reason alone ("Connection refused"): whoever
  // shows it names the address.
  static std::unique_ptr<TcpChannel> Open(std::string_view address, long timeout_ms,
                                          std::string& error);
  ~TcpChannel() override;
  TcpChannel(const TcpChannel&) = delete;
  TcpChannel& operator=(const TcpChannel&) = delete;

  bool Write(std::string_view bytes) override;
  long Read(char* out, std::size_t max) override;
  void Close() override;
  int InputFd() const override { return fd_; }

 private:
  TcpChannel(int fd, long timeout_ms) : fd_(fd), timeout_ms_(timeout_ms) {}

  int fd_ = -1;
  long timeout_ms_;
};

}  // namespace core
