// Where skydrift-sim meets the terminal: a pseudo-terminal reached through a
// symlink, or a TCP port on the loopback address. Either gives one file
// descriptor to poll, read and write without blocking; a TCP port takes one
// client at a time.
#pragma once

#include <memory>
#include <string>

namespace sim {

class ServePort {
 public:
  virtual ~ServePort() = default;
  // The descriptor carrying the terminal's bytes, or -1 while there is none
  // (no TCP client yet).
  virtual int data_fd() const = 0;
  // A descriptor to poll for a new client, or -1.
  virtual int accept_fd() const { return -1; }
  // Takes a waiting client; false if none could be taken.
  virtual bool Accept() { return false; }
  // The terminal's end went away (TCP): wait for the next client.
  virtual void Drop() {}
  virtual std::string Describe() const = 0;
};

// A new pseudo-terminal in raw mode with `link` pointing to it. An existing
// symlink at `link` is replaced; any other file there is an error.
std::unique_ptr<ServePort> OpenPtyPort(const std::string& link, std::string& error);
std::unique_ptr<ServePort> OpenTcpPort(int port, std::string& error);

}  // namespace sim
