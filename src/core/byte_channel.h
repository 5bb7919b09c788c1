// A bidirectional byte stream to a TNC: a serial port, a TCP connection or the
// simulated station. Bytes pass unchanged in both directions.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace core {

class Background;

class ByteChannel {
 public:
  static constexpr double kNoInput = std::numeric_limits<double>::infinity();

  virtual ~ByteChannel() = default;
  // Writes all of `bytes`. False when the write failed or timed out; the
  // caller decides what follows.
  virtual bool Write(std::string_view bytes) = 0;
  // Copies up to `max` received bytes into `out` without blocking; returns how
  // many (0 when none wait), or -1 when the channel has failed.
  virtual long Read(char* out, std::size_t max) = 0;
  virtual void Close() = 0;
  // A channel that carries the connection itself (a TNC inside the program)
  // can say when it holds enough: a sender then goes at the link's pace
  // instead of pausing blindly, as it must for a TNC whose buffer it cannot see.
  virtual bool Paced() const { return false; }
  // True while the link wants more data to keep its next window full; it
  // answers from what the channel has read so far and reads nothing itself.
  virtual bool CanTakeMore() { return true; }
  // A channel with a device of its own inside the program (a TNC over KISS)
  // hands it to the clock, whose pauses keep it running; null for the rest.
  virtual Background* background() { return nullptr; }
  // For the channel below such a device: when bytes will next wait to be
  // read, if the channel can know (the simulated station's next event;
  // kNoInput otherwise), and the descriptor that turns readable when they
  // come (-1 for none).
  virtual double NextInput() const { return kNoInput; }
  virtual int InputFd() const { return -1; }
  // The TNC is the program's own (over a KISS TNC): it has no KISS mode of
  // its own to be talked out of.
  virtual bool TncInProgram() const { return false; }
  // A channel that makes AX.25 frames of its own (a TNC inside the program
  // over KISS) hands `log` each frame it sends (`sent`) or takes from the
  // radio, as its bytes; one on a modem's own AX.25 (over an AGW server),
  // each message to and from the server instead; others have none to give.
  using FrameLog = std::function<void(bool sent, std::string_view frame)>;
  virtual void SetFrameLog(FrameLog) {}
};

// A channel around another that passes on everything the inner one tells;
// a wrapper overrides only what it adds to.
class ChannelWrapper : public ByteChannel {
 public:
  explicit ChannelWrapper(std::unique_ptr<ByteChannel> inner) : inner_(std::move(inner)) {}

  bool Write(std::string_view bytes) override { return inner_->Write(bytes); }
  long Read(char* out, std::size_t max) override { return inner_->Read(out, max); }
  void Close() override { inner_->Close(); }
  bool Paced() const override { return inner_->Paced(); }
  bool CanTakeMore() override { return inner_->CanTakeMore(); }
  Background* background() override { return inner_->background(); }
  double NextInput() const override { return inner_->NextInput(); }
  int InputFd() const override { return inner_->InputFd(); }
  bool TncInProgram() const override { return inner_->TncInProgram(); }
  void SetFrameLog(FrameLog log) override { inner_->SetFrameLog(std::move(log)); }

 protected:
  ByteChannel& inner() { return *inner_; }

 private:
  std::unique_ptr<ByteChannel> inner_;
};

struct PortSettings;

// Opens a channel from the port settings; on failure returns null and sets
// `error` to a short reason.
using ChannelFactory =
    std::function<std::unique_ptr<ByteChannel>(const PortSettings&, std::string& error)>;

}  // namespace core
