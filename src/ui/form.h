// A form: a window with named controls. A window class derives from Form,
// creates its controls in its constructor and does its start-up in Load(),
// which the application runs the first time the form is shown or referenced.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls.h"

namespace ui {

class Application;

class Form {
 public:
  Form(Application& app, std::string name, std::string caption, Rect rect);
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Application& app() const { return app_; }
  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  void SetCaption(std::string c);
  // The window on the 80x25 screen, border and title included; controls are
  // placed relative to the client area inside. A form whose controls reach
  // into the border's cells (the terminal's full screen) is shown without
  // border and title, its client area the whole rect.
  const Rect& rect() const { return rect_; }
  void SetRect(Rect r);
  int back_color() const { return back_color_; }
  void SetBackColor(int c);
  bool visible() const { return visible_; }
  bool modal() const { return modal_; }
  // The name of the window this one was opened from, when that window
  // contains it (a dialog opened from a full-screen window); empty for none.
  // It stays in front of its owner, a reload of the owner included.
  const std::string& owner() const { return owner_; }
  // True once the form has been unloaded; the object itself lives until the
  // event that unloaded it has been handled.
  bool unloaded() const { return unloaded_; }

  void Show();
  void Hide();
  void Unload();
  // Erases what was printed into the form's picture areas.
  void Clear();

  // Controls by name; an index picks one element of a control array. A name
  // that does not exist is a programming error and aborts with a message.
  Control& control(std::string_view name, int index = -1) const;
  Control* find(std::string_view name, int index = -1) const;
  template <typename T>
  T& get(std::string_view name, int index = -1) const {
    return static_cast<T&>(control(name, index));
  }
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

  Control* focus() const { return focus_; }
  void SetFocusTo(Control* c);
  // Moves the focus to the next (or previous) visible, enabled tab stop, as
  // Tab does: a text box reached so has its text selected.
  void FocusNext(bool backwards = false);

  // Bumped on every change of the form or its controls, so a backend redraws
  // only what changed.
  std::uint64_t revision() const { return revision_; }
  void Touch();
  // Tells this load of the form from any earlier one of the same name (a
  // reloaded form may sit at the address of the one it replaces).
  std::uint64_t serial() const { return serial_; }

  // The control that Escape clicks (the dialog's Quit, Abort or " N O "),
  // named in the form's constructor; on a form that names none, Escape is a
  // key like any other for the focused control (a button or a list ignores
  // it). Cancel() clicks it and says whether it could.
  void SetCancelControl(std::string name) { cancel_control_ = std::move(name); }
  const std::string& cancel_control() const { return cancel_control_; }
  // The form's OK: Enter in a list that opens nothing itself presses it.
  void SetDefaultControl(std::string name) { default_control_ = std::move(name); }
  const std::string& default_control() const { return default_control_; }
  bool Cancel();

  // Runs once, when the application loads the form.
  virtual void Load() {}
  // A click on the form itself, outside every control.
  std::function<void()> on_click;

 protected:
  template <typename T>
  T& Add(std::string name, Rect r, int index = -1) {
    auto c = std::make_unique<T>(*this, std::move(name), index, r);
    T& ref = *c;
    controls_.push_back(std::move(c));
    return ref;
  }
  Label& AddLabel(std::string name, Rect r, std::string caption, int index = -1);
  Button& AddButton(std::string name, Rect r, std::string caption, char key = 0, int index = -1);
  Timer& AddTimer(std::string name, int interval, bool enabled);

 private:
  friend class Application;
  void MoveFocus(bool backwards, bool select_text);
  Application& app_;
  std::string name_;
  std::string caption_;
  Rect rect_;
  int back_color_ = kGrey;
  bool visible_ = false;
  bool modal_ = false;
  bool unloaded_ = false;
  std::string owner_;
  std::string cancel_control_;
  std::string default_control_;
  std::vector<std::unique_ptr<Control>> controls_;
  Control* focus_ = nullptr;
  std::uint64_t revision_ = 0;
  std::uint64_t serial_ = 0;
};

}  // namespace ui
