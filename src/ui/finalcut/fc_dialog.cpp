#include "ui/finalcut/fc_dialog.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/cp437.h"
#include "ui/finalcut/fc_app.h"
#include "ui/finalcut/fc_keys.h"
#include "ui/finalcut/key_actions.h"

namespace ui::finalcut {

using ::finalcut::FPoint;
using ::finalcut::FSize;

namespace {

// The screen the forms are designed for; a larger one shows them centred.
constexpr int kDesignWidth = 80;
constexpr int kDesignHeight = 25;

// What the border and title bar take from the form's rect: the title bar and
// the top border above the client area, a border on each other side.
constexpr int kFrameWidth = 2;
constexpr int kFrameHeight = 3;
// The dialog's cell (1-based) that is the client area's first.
constexpr int kClientColumn = 2;
constexpr int kClientRow = 3;

// Forms place controls inside a border; one whose controls reach into the
// border's cells was laid out for the whole rect.
bool NeedsWholeRect(const Form& form) {
  const Rect& r = form.rect();
  for (const auto& c : form.controls()) {
    if (c->kind() == Kind::kTimer) continue;
    const Rect& cr = c->rect();
    if (cr.x + cr.width > r.width - kFrameWidth || cr.y + cr.height > r.height - kFrameHeight)
      return true;
  }
  return false;
}

}  // namespace

FormDialog::FormDialog(FcApp& app, ::finalcut::FWidget* parent, Form& form)
    : FDialog(parent),
      app_(app),
      form_(form),
      borderless_(NeedsWholeRect(form)),
      serial_(form.serial()),
      name_(form.name()) {
  setResizeable(false);
  setMinimizable(false);
  setTitlebarButtonVisibility(false);
  setMinimumSize(FSize{4, 3});
  if (borderless_) {
    setBorder(false);
    setTopPadding(0);
    setLeftPadding(0);
    setBottomPadding(0);
    setRightPadding(0);
    setShadowSize(FSize{0, 0});
  }
  Sync();
}

FormDialog::~FormDialog() {
  // Leave FINAL CUT's modal state without hide(), which would end its loop.
  if (isModal()) unsetModal();
  // FINAL CUT's own destructor, which runs after the views have gone, may make
  // this window active again and hand the keyboard back to the widget it
  // remembers for it. A view is forgotten there only while it holds the
  // keyboard, and it may have lost that to another window.
  setWindowFocusWidget(nullptr);
}

ControlView* FormDialog::ViewOf(const Control* c) const {
  if (!c) return nullptr;
  for (const auto& v : views_)
    if (v && &v->control() == c) return v.get();
  return nullptr;
}

::finalcut::FRect FormDialog::Geometry() const {
  const Rect& r = form_.rect();
  const int screen_w = static_cast<int>(getDesktopWidth());
  const int screen_h = static_cast<int>(getDesktopHeight());
  const int w = std::clamp(r.width, 4, std::max(4, screen_w));
  const int h = std::clamp(r.height, 3, std::max(3, screen_h));
  const int off_x = std::max(0, (screen_w - kDesignWidth) / 2);
  const int off_y = std::max(0, (screen_h - kDesignHeight) / 2);
  const int x = std::clamp(r.x + off_x + 1, 1, std::max(1, screen_w - w + 1));
  const int y = std::clamp(r.y + off_y + 1, 1, std::max(1, screen_h - h + 1));
  return {FPoint{x, y}, FSize{static_cast<std::size_t>(w), static_cast<std::size_t>(h)}};
}

void FormDialog::Place() {
  setGeometry(Geometry(), false);
}

void FormDialog::adjustSize() {
  // The terminal changed size: the form keeps its place on the design screen.
  Place();
  FDialog::adjustSize();
}

bool FormDialog::Sync() {
  bool repaint = false;
  if (form_.caption() != caption_) {
    caption_ = form_.caption();
    setText(Utf8ToWide(caption_));
    repaint = true;
  }
  if (form_.back_color() != back_) {
    back_ = form_.back_color();
    setBackgroundColor(PcColor(back_));
    setForegroundColor(PcColor(back_ == kBlack ? kGrey : kBlack));
    repaint = true;
  }
  const Rect& r = form_.rect();
  if (r.x != rect_.x || r.y != rect_.y || r.width != rect_.width || r.height != rect_.height) {
    rect_ = r;
    if (isShown()) {
      adjustSize();  // places the window and its controls with it
      // What the window uncovered shows what lies behind it again.
      app_.RepaintScreen();
    } else {
      Place();
    }
    repaint = true;
  }
  const auto& controls = form_.controls();
  while (controls_seen_ < controls.size()) {
    views_.push_back(MakeView(*this, this, *controls[controls_seen_]));
    ++controls_seen_;
    repaint = true;
  }
  const bool changed = form_.revision() != revision_ || repaint;
  if (changed) {
    revision_ = form_.revision();
    for (const auto& v : views_)
      if (v && v->Sync()) repaint = true;
  }
  if (repaint && isShown()) redraw();
  ApplyFocus();
  return changed;
}

void FormDialog::ApplyFocus() {
  if (retired_) return;
  const Control* want = form_.focus();
  ControlView* view = ViewOf(want);
  ControlView* before = nullptr;
  if (want != focus_shown_) {
    before = ViewOf(focus_shown_);
    focus_shown_ = want;
    // Code that moves the focus to a form behind another does not bring that
    // form forward: FINAL CUT's active window stays the one the model sends
    // the keys to, which is the one in front.
    if (view && isShown() && !isWindowActive() && app_.model().active_form() == &form_) Activate();
  }
  if (view && isShown() && isWindowActive() && !view->widget().hasFocus() &&
      view->widget().isShown() && view->widget().isEnabled()) {
    view->widget().setFocus();
    view->widget().redraw();
  }
  // Repainted after the focus has moved, so it loses its focus marks.
  if (before && before != view && before->widget().isShown()) before->widget().redraw();
}

void FormDialog::Activate() {
  if (retired_ || !isShown()) return;
  // FINAL CUT keeps its active window on top; FcApp::Restack then puts the
  // windows this one owns back in front of it.
  raiseWindow();
  activateDialog();
  redraw();
  if (ControlView* view = ViewOf(form_.focus());
      view && view->widget().isShown() && view->widget().isEnabled()) {
    view->widget().setFocus();
    view->widget().redraw();
  }
}

void FormDialog::PostControl(const Control& control, std::function<void(Control&)> action) {
  Application& model = app_.model();
  app_.Queue([&model, form = name_, serial = serial_, name = control.name(),
              index = control.index(), action = std::move(action)] {
    if (!model.IsLoaded(form)) return;
    Form& f = model.form(form);
    if (f.serial() != serial || !f.visible()) return;
    if (const Form* modal = model.modal_form(); modal && modal != &f) return;
    Control* c = f.find(name, index);
    if (!c || !c->visible() || !c->enabled()) return;
    // The keyboard follows the window the user clicked.
    model.Raise(f);
    action(*c);
  });
}

void FormDialog::PostForm(std::function<void(Form&)> action) {
  Application& model = app_.model();
  app_.Queue([&model, form = name_, serial = serial_, action = std::move(action)] {
    if (!model.IsLoaded(form)) return;
    Form& f = model.form(form);
    if (f.serial() != serial || !f.visible()) return;
    if (const Form* modal = model.modal_form(); modal && modal != &f) return;
    action(f);
  });
}

void FormDialog::RouteKey(::finalcut::FKeyEvent* ev) {
  // Every key is the model's: none falls through to FINAL CUT's own focus
  // moves or window keys.
  ev->accept();
  if (retired_) return;
  app_.QueueKey(ev->key());
}

void FormDialog::onKeyPress(::finalcut::FKeyEvent* ev) {
  RouteKey(ev);
}

void FormDialog::draw() {
  if (!borderless_) {
    FDialog::draw();
    return;
  }
  setColor();
  clearArea();
}

void FormDialog::onMouseDown(::finalcut::FMouseEvent* ev) {
  if (retired_) return;
  if (borderless_) {
    // No title bar to drag: a click only brings the window forward.
    if (!isWindowActive()) Activate();
  } else {
    FDialog::onMouseDown(ev);
  }
  // The keyboard follows the window the user clicked.
  PostForm([](Form& f) { f.app().Raise(f); });
  if (ev->getButton() != ::finalcut::MouseButton::Left) return;
  const int frame_w = borderless_ ? 0 : kFrameWidth;
  const int frame_h = borderless_ ? 0 : kFrameHeight;
  const int x = ev->getX() - (borderless_ ? 1 : kClientColumn);
  const int y = ev->getY() - (borderless_ ? 1 : kClientRow);
  if (x < 0 || y < 0 || x >= static_cast<int>(getWidth()) - frame_w ||
      y >= static_cast<int>(getHeight()) - frame_h)
    return;
  // A click that lands on a control (a disabled one, say) is not the form's.
  for (const auto& c : form_.controls()) {
    const Rect& r = c->rect();
    if (c->kind() != Kind::kTimer && c->visible() && x >= r.x && x < r.x + r.width && y >= r.y &&
        y < r.y + r.height)
      return;
  }
  PostForm([](Form& f) {
    if (f.on_click) f.on_click();
  });
}

void FormDialog::onWindowActive(::finalcut::FEvent* ev) {
  FDialog::onWindowActive(ev);
  ApplyFocus();
}

void FormDialog::onWindowInactive(::finalcut::FEvent* ev) {
  FDialog::onWindowInactive(ev);
  // FINAL CUT paints a title bar over the first row of a window that loses
  // the keyboard; a window without one shows its own first row again.
  if (borderless_ && !retired_ && isShown()) redraw();
}

void FormDialog::onClose(::finalcut::FCloseEvent* ev) {
  // Forms close through their own buttons, never through the toolkit.
  ev->ignore();
}

}  // namespace ui::finalcut
