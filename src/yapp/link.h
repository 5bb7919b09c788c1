// What a YAPP engine needs of the TNC link, so an engine can run against the
// real link, the simulated station or a test's script alike.
#pragma once

#include <string>
#include <string_view>

#include "core/tnc_link.h"

namespace yapp {

class Link {
 public:
  virtual ~Link() = default;
  // The text and one carriage return.
  virtual bool SendLine(std::string_view text) = 0;
  // The bytes exactly.
  virtual bool SendText(std::string_view bytes) = 0;
  virtual bool RxPending() = 0;
  // The oldest received byte, or empty when none waits.
  virtual std::string ReadChar() = 0;
  // Bytes read past the end of a transfer, handed on to whoever reads the
  // link next (the terminal), before anything still waiting.
  virtual void PutBack(std::string_view bytes) = 0;
  // Back from transparent to converse mode; clears TransparentOn.
  virtual void ReturnToConverse() = 0;
  // Out of transparent mode into the TNC's command mode (no "conv"); clears
  // TransparentOn.
  virtual void EscapeTransparent() = 0;
  virtual int& TransparentOn() = 0;
  // False once the port has gone; a write that fails on an open port timed
  // out and may be tried again.
  virtual bool is_open() const { return true; }
  // A link whose TNC is inside the program paces a sender itself.
  virtual bool Paced() const { return false; }
  virtual bool CanTakeMore() { return true; }
};

// The program's own TNC link.
class TncLinkPort final : public Link {
 public:
  explicit TncLinkPort(core::TncLink& tnc) : tnc_(tnc) {}
  bool SendLine(std::string_view text) override { return tnc_.SendLine(text); }
  bool SendText(std::string_view bytes) override { return tnc_.SendText(bytes); }
  bool RxPending() override { return tnc_.RxPending(); }
  std::string ReadChar() override { return tnc_.ReadChar(); }
  void PutBack(std::string_view bytes) override { tnc_.PutBack(bytes); }
  void ReturnToConverse() override { tnc_.ReturnToConverse(); }
  void EscapeTransparent() override { tnc_.EscapeTransparent(); }
  int& TransparentOn() override { return tnc_.TransparentOn; }
  bool is_open() const override { return tnc_.is_open(); }
  bool Paced() const override { return tnc_.Paced(); }
  bool CanTakeMore() override { return tnc_.CanTakeMore(); }

 private:
  core::TncLink& tnc_;
};

}  // namespace yapp
