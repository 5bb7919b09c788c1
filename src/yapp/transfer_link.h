// What a transfer engine needs of the TNC link, and nothing more: tests give
// it the real link over the simulated station or a fake one.
#pragma once

#include <string>
#include <string_view>

#include "core/tnc_link.h"

namespace yapp {

class Link {
 public:
  virtual ~Link() = default;
  virtual bool SendLine(std::string_view text) = 0;
  virtual bool SendText(std::string_view bytes) = 0;
  virtual bool RxPending() = 0;
  // The oldest received byte as a one-character string; empty when none waits.
  virtual std::string ReadChar() = 0;
  virtual void ReturnToConverse() = 0;
  virtual bool is_open() const = 0;
  virtual int& TransparentOn() = 0;
};

// The program's TNC link seen through that interface.
class TncLinkPort final : public Link {
 public:
  explicit TncLinkPort(core::TncLink& tnc) : tnc_(tnc) {}
  bool SendLine(std::string_view text) override { return tnc_.SendLine(text); }
  bool SendText(std::string_view bytes) override { return tnc_.SendText(bytes); }
  bool RxPending() override { return tnc_.RxPending(); }
  std::string ReadChar() override { return tnc_.ReadChar(); }
  void ReturnToConverse() override { tnc_.ReturnToConverse(); }
  bool is_open() const override { return tnc_.is_open(); }
  int& TransparentOn() override { return tnc_.TransparentOn; }

 private:
  core::TncLink& tnc_;
};

}  // namespace yapp
