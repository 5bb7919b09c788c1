// Drives the forms model the way a user does, without a terminal: click,
// type, press keys and let time pass; then read what a form shows.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/application.h"

namespace ui::headless {

class Driver final : public Backend {
 public:
  // `now_ms` reads the program's clock; `advance_ms` moves it on (a virtual
  // clock in tests).
  Driver(Application& app, std::function<double()> now_ms, std::function<void(double)> advance_ms);
  ~Driver() override;

  // A click on a visible, enabled control of a visible form; false (and
  // nothing happens) otherwise, as for a user who cannot reach it.
  bool Click(std::string_view form, std::string_view control, int index = -1);
  bool DblClick(std::string_view form, std::string_view control, int index = -1);
  // Picks a list entry with the mouse.
  bool Select(std::string_view form, std::string_view list, int item, int index = -1);
  // Types each character into a text box (KeyPress, insertion, Change, KeyUp).
  bool Type(std::string_view form, std::string_view box, std::string_view text, int index = -1);
  // Replaces a text box's whole text, as selecting all and typing does.
  bool Replace(std::string_view form, std::string_view box, std::string_view text, int index = -1);
  // A key without a character (arrows, page keys, function keys) on a text box.
  bool PressKey(std::string_view form, std::string_view box, int key_code, int shift = 0,
                int index = -1);
  // Alt+letter or a function key on a form: clicks the control bearing it.
  bool AccessKey(std::string_view form, char letter);
  bool FunctionKey(std::string_view form, int n);
  // Escape on a visible form that handles it.
  bool Escape(std::string_view form);

  // Lets `seconds` pass, ticking the loop every `tick_ms`.
  void Wait(double seconds, double tick_ms = 10);
  // One tick now.
  void Tick();

  // What a form shows.
  std::string Caption(std::string_view form, std::string_view control, int index = -1);
  std::string Text(std::string_view form, std::string_view box, int index = -1);
  bool Visible(std::string_view form, std::string_view control = {}, int index = -1);
  std::string PictureRow(std::string_view form, std::string_view picture, int row, int index = -1);

  void Beep() override {}
  void Flush() override {}

 private:
  struct Target {
    std::string form;
    std::uint64_t serial;
    std::string control;
    int index;
  };
  Control* Reachable(std::string_view form, std::string_view control, int index);
  static Target Aim(Control& c);
  Control* Resolve(const Target& t);

  Application& app_;
  std::function<double()> now_ms_;
  std::function<void(double)> advance_ms_;
};

}  // namespace ui::headless
