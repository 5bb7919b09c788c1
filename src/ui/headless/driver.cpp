/*
 * Turns calls that name a form and a control into the events a user's mouse and keyboard would
 * cause, and reads back what forms show. An input call checks that its target can be reached,
 * copies the target's identity and posts an event, which looks the target up again before acting.
 * A true result therefore means that the event was posted, not that it took effect. The reading
 * methods post nothing and give the state at the moment of the call. Tick() and Wait() pass the
 * injected clock's reading to the application.
 */
#include "ui/headless/driver.h"

#include <cctype>

#include "ui/charset.h"
#include "ui/text_area.h"

namespace ui::headless {

Driver::Driver(Application& app, std::function<double()> now_ms,
               std::function<void(double)> advance_ms)
    : app_(app), now_ms_(std::move(now_ms)), advance_ms_(std::move(advance_ms)) {
  app_.SetBackend(this);
}

Driver::~Driver() {
  // Another backend may have been installed since the constructor ran; that one stays in place.
  if (app_.backend() == this) app_.SetBackend(nullptr);
}

bool Driver::Reachable(std::string_view form) {
  if (!app_.IsLoaded(form)) return false;
  Form& f = app_.form(form);
  if (!f.visible()) return false;
  // A modal dialog takes every click and key while it is up.
  const Form* modal = app_.modal_form();
  return !modal || modal == &f;
}

// For events aimed at a whole form, such as Tab: with the name alone, a late key would reach a
// reloaded form.
Form* Driver::ResolveForm(const std::string& form, std::uint64_t serial) {
  if (!Reachable(form) || app_.form(form).serial() != serial) return nullptr;
  return &app_.form(form);
}

Control* Driver::Reachable(std::string_view form, std::string_view control, int index) {
  if (!Reachable(form)) return nullptr;
  Control* c = app_.form(form).find(control, index);
  if (!c || !c->visible() || !c->enabled()) return nullptr;
  return c;
}

// The target holds copies of the names, since the control and its form may be gone when the event
// runs and a pointer would dangle.
Driver::Target Driver::Aim(Control& c) {
  return {c.form().name(), c.form().serial(), c.name(), c.index()};
}

// An event runs after the ones before it, which may have unloaded or hidden
// the form: the control is looked up afresh, as a user would find it then.
Control* Driver::Resolve(const Target& t) {
  if (!app_.IsLoaded(t.form) || app_.form(t.form).serial() != t.serial) return nullptr;
  return Reachable(t.form, t.control, t.index);
}

bool Driver::Click(std::string_view form, std::string_view control, int index) {
  Control* c = Reachable(form, control, index);
  if (!c) return false;
  app_.Post([this, t = Aim(*c)] {
    Control* c = Resolve(t);
    if (!c) return;
    if (c->kind() == Kind::kCheckBox)
      static_cast<CheckBox*>(c)->Toggle();
    else if (c->kind() == Kind::kOptionButton)
      static_cast<OptionButton*>(c)->SetValue(true);
    else
      c->Click();
  });
  return true;
}

bool Driver::DblClick(std::string_view form, std::string_view control, int index) {
  Control* c = Reachable(form, control, index);
  if (!c) return false;
  app_.Post([this, t = Aim(*c)] {
    if (Control* c = Resolve(t)) c->DblClick();
  });
  return true;
}

bool Driver::Select(std::string_view form, std::string_view list, int item, int index) {
  Control* c = Reachable(form, list, index);
  if (!c || c->kind() != Kind::kListBox) return false;
  // Checked here for the caller's answer and again in the event, as an earlier event may have
  // shortened the list. With 3 entries, items 0 to 2 pass.
  if (item < 0 || item >= static_cast<ListBox*>(c)->list_count()) return false;
  app_.Post([this, t = Aim(*c), item] {
    auto* box = static_cast<ListBox*>(Resolve(t));
    if (box && item < box->list_count()) box->SetListIndex(item);
  });
  return true;
}

// Posts an event per character, so that a handler which closes or hides the form part-way makes
// Resolve() drop the rest. A text area takes bytes and gets no KeyUp. A text box is given the
// focus in an event of its own, even for an empty text.
bool Driver::Type(std::string_view form, std::string_view box, std::string_view text, int index) {
  Control* c = Reachable(form, box, index);
  if (c && c->kind() == Kind::kTextArea) {
    const Target t = Aim(*c);
    for (char ch : text) {
      app_.Post([this, t, code = static_cast<unsigned char>(ch)] {
        if (auto* area = static_cast<TextArea*>(Resolve(t))) {
          area->SetFocus();
          area->TypeChar(code);
        }
      });
    }
    return true;
  }
  if (!c || c->kind() != Kind::kTextBox) return false;
  const Target t = Aim(*c);
  app_.Post([this, t] {
    if (Control* c = Resolve(t)) c->SetFocus();
  });
  // A UTF-8 box is typed a character at a time, as the keyboard gives it;
  // any other a byte at a time (code page 437).
  const bool utf8 = static_cast<TextBox*>(c)->utf8;
  const std::u32string chars = Utf8Characters(text);
  CellSplitter split(Charset::kUtf8);
  std::size_t cell = 0;
  for (char ch : text) {
    const int code = static_cast<unsigned char>(ch);
    // Bytes that continue a character are skipped, which keeps `cell` in step with `chars`: of the
    // bytes C3 A9, one character in UTF-8, C3 posts the whole character and A9 posts nothing.
    if (utf8 && !split.StartsCell(static_cast<std::uint8_t>(code))) continue;
    const char32_t character = utf8 ? chars[cell++] : 0;
    const bool whole = code >= 0x80 && character != 0 && character != kReplacementMark;
    app_.Post([this, t, code, character, whole] {
      auto* box = static_cast<TextBox*>(Resolve(t));
      if (!box) return;
      if (whole)
        box->TypeCharacter(character);
      else
        box->TypeChar(code);
      // The typed character may have unloaded the form, whose object lasts until this event ends,
      // so it can still be asked. A whole character reports key code 0, a letter its upper case:
      // 'a' gives 65.
      if (!box->form().unloaded()) box->KeyUp(whole ? 0 : std::toupper(code), 0);
    });
  }
  return true;
}

bool Driver::Replace(std::string_view form, std::string_view box, std::string_view text,
                     int index) {
  Control* c = Reachable(form, box, index);
  if (!c || (c->kind() != Kind::kTextBox && c->kind() != Kind::kTextArea)) return false;
  app_.Post([this, t = Aim(*c)] {
    Control* c = Resolve(t);
    if (!c) return;
    c->SetFocus();
    if (c->kind() == Kind::kTextArea) {
      static_cast<TextArea*>(c)->SetText("");
      return;
    }
    auto* box = static_cast<TextBox*>(c);
    box->SetSelStart(0);
    box->SetText("");
  });
  // The clearing event is already queued, so it runs before the typing. Type() checks the target
  // again and its answer is the result.
  return Type(form, box, text, index);
}

bool Driver::PressKey(std::string_view form, std::string_view box, int key_code, int shift,
                      int index) {
  Control* c = Reachable(form, box, index);
  if (c && c->kind() == Kind::kTextArea) {
    app_.Post([this, t = Aim(*c), key_code, shift] {
      if (auto* area = static_cast<TextArea*>(Resolve(t))) area->Key(key_code, shift);
    });
    return true;
  }
  if (!c || c->kind() != Kind::kTextBox) return false;
  app_.Post([this, t = Aim(*c), key_code, shift] {
    if (auto* box = static_cast<TextBox*>(Resolve(t))) box->KeyUp(key_code, shift);
  });
  return true;
}

bool Driver::ClickAt(std::string_view form, std::string_view area, int x, int y, int index) {
  Control* c = Reachable(form, area, index);
  if (!c || c->kind() != Kind::kTextArea) return false;
  app_.Post([this, t = Aim(*c), x, y] {
    if (auto* a = static_cast<TextArea*>(Resolve(t))) {
      a->SetFocus();
      a->ClickAt(x, y);
    }
  });
  return true;
}

bool Driver::Tab(std::string_view form, bool backwards) {
  if (!Reachable(form)) return false;
  Form& f = app_.form(form);
  app_.Post([this, name = f.name(), serial = f.serial(), backwards] {
    if (Form* f = ResolveForm(name, serial)) f->FocusNext(backwards);
  });
  return true;
}

bool Driver::Escape(std::string_view form) {
  if (!Reachable(form)) return false;
  Form& f = app_.form(form);
  app_.Post([this, name = f.name(), serial = f.serial()] {
    if (Form* f = ResolveForm(name, serial)) f->Cancel();
  });
  return true;
}

bool Driver::AccessKey(std::string_view form, char letter) {
  if (!app_.IsLoaded(form)) return false;
  for (const auto& c : app_.form(form).controls()) {
    // An access key of 0 means none. The casts matter because tolower() is undefined for a
    // negative char other than EOF. Click() then checks that the control can be reached.
    if (c->access_key() != 0 && std::tolower(static_cast<unsigned char>(c->access_key())) ==
                                    std::tolower(static_cast<unsigned char>(letter)))
      return Click(form, c->name(), c->index());
  }
  return false;
}

bool Driver::FunctionKey(std::string_view form, int n) {
  if (!app_.IsLoaded(form)) return false;
  for (const auto& c : app_.form(form).controls())
    if (c->function_key() == n) return Click(form, c->name(), c->index());
  return false;
}

void Driver::Tick() {
  app_.Tick(now_ms_());
}

// The last step is cut to end on time: 0.025 s at 10 ms takes steps of 10, 10 and 5, so three
// ticks. advance_ms_ must move what now_ms_ reads, and tick_ms must be above 0, or the loop would
// not end.
void Driver::Wait(double seconds, double tick_ms) {
  const double end = now_ms_() + seconds * 1000.0;
  while (now_ms_() < end) {
    const double step = std::min(tick_ms, end - now_ms_());
    advance_ms_(step);
    Tick();
  }
}

std::string Driver::Caption(std::string_view form, std::string_view control, int index) {
  return app_.form(form).control(control, index).caption();
}

std::string Driver::Text(std::string_view form, std::string_view box, int index) {
  const Control& c = app_.form(form).control(box, index);
  if (c.kind() == Kind::kTextArea) return static_cast<const TextArea&>(c).Text();
  // Whatever is not a text area is cast to a text box without a check, so the caller has to name
  // one of the two.
  return static_cast<const TextBox&>(c).text();
}

// A form that is not loaded answers false, and an empty control name asks about the form itself.
// The control is looked up on a visible form only; there an unknown name aborts.
bool Driver::Visible(std::string_view form, std::string_view control, int index) {
  if (!app_.IsLoaded(form)) return false;
  Form& f = app_.form(form);
  if (control.empty()) return f.visible();
  return f.visible() && f.control(control, index).visible();
}

std::string Driver::PictureRow(std::string_view form, std::string_view picture, int row,
                               int index) {
  return app_.form(form).get<Picture>(picture, index).Row(row);
}

}  // namespace ui::headless
