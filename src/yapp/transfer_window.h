// The transfer window Skdown2: the remote and local names, the start buttons
// (WAIT keeps the window at the end, Exit closes it), Quit, and the counters,
// times and bar the running transfer writes. It hosts the engines, runs each
// on its own 1-ms timer and keeps the terminal's receive timer off meanwhile.
#pragma once

#include <memory>
#include <string>

#include "core/app.h"
#include "ui/form.h"
#include "yapp/link.h"
#include "yapp/receiver.h"
#include "yapp/text_transfer.h"
#include "yapp/transfer_view.h"
#include "yapp/yapp_sender.h"

namespace yapp {

class TransferWindow final : public ui::Form, private TransferView {
 public:
  TransferWindow(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  void StartTransfer();
  void StartReceive(const std::string& kind);
  void StartSend(const std::string& kind);
  void Quit();
  void SetTerminalReceiving(bool on);
  void StopTimers();
  void Print(const char* picture, int row, int column, std::string_view text);
  void ItalianCaptions();

  // TransferView
  void D2MsgLAB(std::string_view text) override;
  void D2BytesShow(int row, std::string_view value) override;
  void D2BytesDes(int row, std::string_view label) override;
  void D2TimeShow(int row, std::string_view text) override;
  void D2WorkLa3(int width) override;
  void DisableStartButtons() override;
  void SetTimer(TransferTimer timer, bool enabled) override;
  void HideWindow() override;
  void Beep() override;
  void LinkLost() override;

  core::App& app_;
  TncLinkPort link_;
  TextTransfer text_;
  Sender sender_;
  Receiver receiver_;
  int stay_on_end_ = 0;
  long go_time_ = 0;
};

}  // namespace yapp
