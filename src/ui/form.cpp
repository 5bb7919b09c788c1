/*
 * Keeps a form's controls, focus and visibility, and raises a revision number as they change so
 * that a backend can tell when to redraw. Show and Hide work with the application, which orders
 * the windows and learns when a modal form closes. Focus moves by tab order go through MoveFocus
 * and end in SetFocusTo, where the text box's focus event fires.
 */
#include "ui/form.h"

#include <cstdio>
#include <cstdlib>

#include "ui/application.h"

namespace ui {

Form::Form(Application& app, std::string name, std::string caption, Rect rect)
    : app_(app), name_(std::move(name)), caption_(std::move(caption)), rect_(rect) {}

void Form::Touch() {
  ++revision_;
}

void Form::SetCaption(std::string c) {
  caption_ = std::move(c);
  Touch();
}
void Form::SetRect(Rect r) {
  rect_ = r;
  Touch();
}
void Form::SetBackColor(int c) {
  back_color_ = c & 15;
  Touch();
}

namespace {

// The last condition rejects a rect of equal size, so one full-screen form never becomes the owner
// of another. A 40x10 rect at 20,5 lies within 80x25 at 0,0.
bool Contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height &&
         (inner.width < outer.width || inner.height < outer.height);
}

}  // namespace

void Form::Show() {
  // For a form already on screen, owner and focus stay as they are and it is only raised.
  if (!visible_) {
    Form* from = app_.active_form();
    owner_ = from && from != this && Contains(from->rect(), rect_) ? from->name() : "";
    visible_ = true;
    // The first tab stop, its text as Load left it.
    if (!focus_) MoveFocus(false, false);
    Touch();
    app_.Touch();
  }
  app_.Raise(*this);  // showing a form brings it to the front
}

void Form::Hide() {
  // A repeated Hide stops here, so ClosedModal is not called again for a form already hidden.
  if (!visible_) return;
  visible_ = false;
  Touch();
  app_.Touch();
  if (modal_) app_.ClosedModal(*this);
}

bool Form::Cancel() {
  if (cancel_control_.empty()) return false;
  Control* c = find(cancel_control_);
  return c && c->Click();
}

void Form::Unload() {
  app_.Unload(name_);
}

void Form::Clear() {
  for (const auto& c : controls_)
    if (c->kind() == Kind::kPicture) static_cast<Picture&>(*c).Clear();
}

Control* Form::find(std::string_view name, int index) const {
  for (const auto& c : controls_)
    if (c->name() == name && c->index() == index) return c.get();
  return nullptr;
}

Control& Form::control(std::string_view name, int index) const {
  if (Control* c = find(name, index)) return *c;
  std::fprintf(stderr, "form %s has no control %.*s(%d)\n", name_.c_str(),
               static_cast<int>(name.size()), name.data(), index);
  std::abort();
}

void Form::SetFocusTo(Control* c) {
  if (focus_ == c) return;
  // The new focus is stored before the event runs, so on_got_focus sees it and may itself move the
  // focus on. MoveFocus therefore compares focus_ again before selecting text.
  focus_ = c;
  Touch();
  if (c && c->kind() == Kind::kTextBox) {
    auto& box = static_cast<TextBox&>(*c);
    if (box.on_got_focus) box.on_got_focus();
  }
}

void Form::FocusNext(bool backwards) {
  MoveFocus(backwards, true);
}

void Form::MoveFocus(bool backwards, bool select_text) {
  const int n = static_cast<int>(controls_.size());
  if (n == 0) return;
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (controls_[static_cast<std::size_t>(i)].get() == focus_) start = i;
  // Tries each control once, ending with the starting one, so a lone tab stop is found again. The
  // double modulo wraps negative indexes: with 3 controls, going back from 0 gives -1, then 2. If
  // none qualifies, the focus stays.
  for (int step = 1; step <= n; ++step) {
    int i = backwards ? start - step : start + step;
    i = ((i % n) + n) % n;
    Control* c = controls_[static_cast<std::size_t>(i)].get();
    if (c->tab_stop() && c->visible() && c->enabled()) {
      SetFocusTo(c);
      // Tabbing into a text box selects its text, so typing replaces it.
      if (select_text && focus_ == c && c->kind() == Kind::kTextBox)
        static_cast<TextBox&>(*c).SelectAll();
      return;
    }
  }
}

Label& Form::AddLabel(std::string name, Rect r, std::string caption, int index) {
  Label& l = Add<Label>(std::move(name), r, index);
  l.SetCaption(std::move(caption));
  return l;
}

Button& Form::AddButton(std::string name, Rect r, std::string caption, char key, int index) {
  Button& b = Add<Button>(std::move(name), r, index);
  b.SetCaption(std::move(caption));
  b.SetAccessKey(key);
  return b;
}

Timer& Form::AddTimer(std::string name, int interval, bool enabled) {
  Timer& t = Add<Timer>(std::move(name), {}, -1);
  t.interval = interval;
  t.SetEnabled(enabled);
  return t;
}

}  // namespace ui
