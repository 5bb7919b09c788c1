// The FINAL CUT application that runs the forms model. Each turn of FINAL
// CUT's loop ends in processExternalUserEvent(), where the input the widgets
// gathered runs as model events, the model's timers tick, the screen is
// brought up to date with the forms, and the loop waits for the next key or
// timer.
#pragma once

#include <final/final.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "ui/application.h"
#include "ui/finalcut/fc_dialog.h"

namespace ui::finalcut {

// The screen behind the windows; it takes the keyboard when no window has it.
class Desktop final : public ::finalcut::FWidget {
 public:
  Desktop(FcApp& app, ::finalcut::FWidget* parent);
  void onKeyPress(::finalcut::FKeyEvent* ev) override;

 protected:
  void adjustSize() override;

 private:
  void draw() override;
  FcApp& app_;
};

class FcApp final : public ::finalcut::FApplication, public Backend {
 public:
  FcApp(const int& argc, char* argv[], Application& model, std::function<double()> now_ms);
  ~FcApp() override;

  // `started` runs once the terminal is set up, before the first turn.
  int Run(const std::function<void()>& started);

  Application& model() const { return model_; }
  // Input from a widget, run as one model event at the end of this turn.
  void Queue(std::function<void()> event) { input_.push_back(std::move(event)); }
  // True while the views are being brought up to date: widget callbacks that
  // fire then come from the program, not from the user.
  bool syncing() const { return syncing_ > 0; }
  // Paints the whole screen afresh (after a window moved).
  void RepaintScreen();
  // The dialog that should take keys nobody else took.
  // A key from the keyboard, for the form in front when its turn comes.
  void QueueKey(::finalcut::FKey key);
  // The screen is smaller than the windows need: a note shows instead.
  bool too_small() const { return too_small_; }

  void Beep() override;
  void Flush() override;
  int RunExternal(const std::function<int()>& program) override;

 protected:
  void processExternalUserEvent() override;

 private:
  // True when there was input to run.
  bool RunInput();
  // `now`: out at once, not at the next frame.
  void SyncForms(bool now);
  bool Restack();
  // Closes the windows `dead` picks, front first.
  void CloseDialogs(const std::function<bool(const FormDialog&)>& dead);
  void WaitForInput();
  void Draw();

  Application& model_;
  std::function<double()> now_ms_;
  Desktop desktop_;
  std::vector<std::unique_ptr<FormDialog>> dialogs_;  // in the order shown
  std::deque<std::function<void()>> input_;
  std::uint64_t revision_ = ~std::uint64_t{0};
  std::uint64_t active_revision_ = ~std::uint64_t{0};
  std::size_t screen_width_ = 0;
  std::size_t screen_height_ = 0;
  int syncing_ = 0;
  double last_frame_ms_ = -1e9;
  bool frame_pending_ = false;
  bool too_small_ = false;
  bool quitting_ = false;
};

}  // namespace ui::finalcut
