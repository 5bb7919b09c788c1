// One window on screen per visible form: a FINAL CUT dialog at the form's
// place with a view for each control. The dialog reads the keyboard for its
// form and posts what the user did to the model; it never runs a handler
// itself, so no model event starts inside FINAL CUT's own event handling.
#pragma once

#include <final/final.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/finalcut/fc_keys.h"
#include "ui/finalcut/fc_widgets.h"
#include "ui/form.h"

namespace ui::finalcut {

class FcApp;

class FormDialog final : public ::finalcut::FDialog {
 public:
  FormDialog(FcApp& app, ::finalcut::FWidget* parent, Form& form);
  ~FormDialog() override;

  // Valid only while the form of this serial is loaded (FcApp checks).
  Form& form() const { return form_; }
  const std::string& name() const { return name_; }
  std::uint64_t serial() const { return serial_; }

  // Takes over the form's caption, place and controls (views for controls
  // added since the last call); only what changed is redrawn. False when
  // nothing had changed.
  bool Sync();
  // The form was hidden or unloaded: from now on the dialog only waits to be
  // destroyed and never touches the form again.
  void Retire() { retired_ = true; }
  bool retired() const { return retired_; }

  // Puts the dialog where the form belongs on a screen of the current size
  // (not yet shown, or while FINAL CUT adjusts all windows to a new size).
  void Place();
  void adjustSize() override;
  // Raises the dialog and gives the keyboard to the form's focused control.
  void Activate();

  // A user action on one control (or on the form), run as one model event
  // when the loop next turns, and only if the control can still be reached
  // then: its form loaded and shown, not behind a modal form, the control
  // visible and enabled.
  void PostControl(const Control& control, std::function<void(Control&)> action);
  void PostForm(std::function<void(Form&)> action);

  // Every key pressed while this dialog has the keyboard, whichever of its
  // views it reached.
  void RouteKey(::finalcut::FKeyEvent* ev);

  void onKeyPress(::finalcut::FKeyEvent* ev) override;
  void onMouseDown(::finalcut::FMouseEvent* ev) override;
  void onWindowActive(::finalcut::FEvent* ev) override;
  void onWindowInactive(::finalcut::FEvent* ev) override;

 protected:
  void onClose(::finalcut::FCloseEvent* ev) override;
  void draw() override;

 private:
  ::finalcut::FRect Geometry() const;
  ControlView* ViewOf(const Control* c) const;
  void ApplyFocus();

  FcApp& app_;
  Form& form_;
  // A form laid out to use its whole rect (the terminal's full screen, say)
  // gets neither border nor title bar.
  bool borderless_;
  bool retired_ = false;
  std::uint64_t serial_;
  std::string name_;
  std::uint64_t revision_ = ~std::uint64_t{0};
  std::vector<std::unique_ptr<ControlView>> views_;  // null for timers
  std::size_t controls_seen_ = 0;
  const Control* focus_shown_ = nullptr;
  std::string caption_;
  int back_ = -1;
  Rect rect_{-1, -1, 0, 0};
};

}  // namespace ui::finalcut
