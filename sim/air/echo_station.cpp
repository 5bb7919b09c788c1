/*
 * Gathers incoming bytes into lines and returns each one with its carriage return, until a lone
 * "B" in either case ends the link.
 */
#include "sim/air/echo_station.h"

#include "core/text.h"
#include "sim/air/station_texts.h"

namespace sim {

void EchoStation::OnConnected(Link& link, const std::string&) {
  link_ = &link;
  if (!greeting_.empty()) link_->Send(AsLines(FillText(greeting_, {{"call", call_}})));
}

void EchoStation::OnData(std::string_view bytes) {
  for (char c : bytes) {
    if (!link_) return;
    line_ += c;
    // A line without a carriage return goes back at 256 bytes, which bounds the buffer.
    if (c != '\r' && line_.size() < 256) continue;
    const std::string line = std::move(line_);
    line_.clear();
    if (core::ToUpper(line) == "B\r") {
      link_->Disconnect();
      link_ = nullptr;
      return;
    }
    link_->Send(line);
  }
}

}  // namespace sim
