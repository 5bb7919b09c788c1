/*
 * Keeps the registered forms, building each on first use, and runs events and timers in turn. Post
 * queues handlers and Drain runs them in order through Dispatch, whose depth_ count tells whether
 * a handler is active. While one is, new events wait and unloaded forms stay in graveyard_, so a
 * handler can unload its own form. Tick is the regular entry that empties the queue and fires due
 * timers.
 */
#include "ui/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ui {

Application::Application() = default;

Application::~Application() {
  for (auto& [name, entry] : forms_) entry.form.reset();
}

void Application::Register(std::string name, Factory factory) {
  forms_[std::move(name)].factory = std::move(factory);
}

Form& Application::form(std::string_view name) {
  auto it = forms_.find(name);
  if (it == forms_.end()) {
    std::fprintf(stderr, "no form named %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
  Entry& e = it->second;
  if (!e.form) {
    e.form = e.factory(*this);
    e.form->serial_ = ++loads_;
    // Listed before Load(), so a lookup of this name from inside Load() finds the form instead of
    // building a second.
    load_order_.push_back(e.form.get());
    Touch();
    Form& f = *e.form;
    f.Load();
    return f;
  }
  return *e.form;
}

bool Application::IsLoaded(std::string_view name) const {
  auto it = forms_.find(name);
  return it != forms_.end() && it->second.form != nullptr;
}

std::vector<Form*> Application::loaded_forms() const {
  return load_order_;
}

void Application::Hide(std::string_view name) {
  // form() would load a missing form just to hide it, hence the test.
  if (IsLoaded(name)) form(name).Hide();
}

void Application::Unload(std::string_view name) {
  auto it = forms_.find(name);
  if (it == forms_.end() || !it->second.form) return;
  // Taken out of the map first: during Hide() the form already counts as not loaded, and a nested
  // Unload of it returns at once.
  std::unique_ptr<Form> f = std::move(it->second.form);
  f->unloaded_ = true;
  f->Hide();
  load_order_.erase(std::remove(load_order_.begin(), load_order_.end(), f.get()),
                    load_order_.end());
  std::erase(z_order_, f.get());
  if (active_ == f.get()) active_ = nullptr;
  Touch();
  // The form may be unloading itself from one of its own handlers.
  graveyard_.push_back(std::move(f));
  if (depth_ == 0) Collect();
}

void Application::Reload(std::string_view name) {
  Unload(name);
  Show(name);
}

void Application::ShowModal(std::string_view name, std::function<void()> then) {
  Form& f = form(name);
  if (f.modal_) return;  // already up: its continuation is waiting
  f.modal_ = true;
  modals_.push_back({&f, std::move(then)});
  f.Show();
}

Form* Application::active_form() const {
  // A visible modal form wins, then the last raised form if visible, then the topmost visible one.
  if (Form* modal = modal_form()) return modal;
  if (active_ && active_->visible()) return active_;
  for (auto it = z_order_.rbegin(); it != z_order_.rend(); ++it)
    if ((*it)->visible()) return *it;
  return nullptr;
}

// Puts f above the other forms, and the forms it owns, directly or through loaded owners, above f.
// With z-order A, B, C and B owned by A, raising A gives C, A, B.
void Application::Raise(Form& f) {
  auto owned_by_f = [this, &f](const Form* g) {
    // The hop limit ends the walk if owners form a ring.
    for (std::size_t hops = 0; hops < load_order_.size() && !g->owner_.empty(); ++hops) {
      if (g->owner_ == f.name()) return true;
      if (!IsLoaded(g->owner_)) return false;
      g = forms_.find(g->owner_)->second.form.get();
    }
    return false;
  };
  std::vector<Form*> order;
  std::vector<Form*> owned;
  for (Form* g : z_order_) {
    if (g == &f) continue;
    (owned_by_f(g) ? owned : order).push_back(g);
  }
  order.push_back(&f);
  order.insert(order.end(), owned.begin(), owned.end());
  if (order == z_order_ && active_ == &f) return;
  z_order_ = std::move(order);
  active_ = &f;
  Touch();
}

Form* Application::modal_form() const {
  for (auto it = modals_.rbegin(); it != modals_.rend(); ++it)
    if (it->form->visible()) return it->form;
  return nullptr;
}

void Application::ClosedModal(Form& f) {
  f.modal_ = false;
  auto it =
      std::find_if(modals_.begin(), modals_.end(), [&f](const Modal& m) { return m.form == &f; });
  if (it == modals_.end()) return;
  // Moved out before erase destroys the record, and posted so that it runs after events already
  // waiting.
  auto then = std::move(it->then);
  modals_.erase(it);
  if (then) Post(std::move(then));
}

void Application::Post(std::function<void()> event) {
  // First come, first served: an event raised inside a handler, or waiting
  // from an earlier one, runs before this one.
  queue_.push_back(std::move(event));
  if (depth_ == 0) Drain();
}

void Application::Drain() {
  while (!queue_.empty() && depth_ == 0) {
    auto next = std::move(queue_.front());
    queue_.pop_front();
    Dispatch(next);
  }
}

void Application::Dispatch(const std::function<void()>& event) {
  ++depth_;
  event();
  --depth_;
  if (depth_ == 0) Collect();
}

void Application::Collect() {
  graveyard_.clear();
}

void Application::Tick(double now_ms) {
  Drain();
  // Timers of the forms loaded now; a handler may unload forms, so look each
  // timer up again before it fires.
  std::vector<std::pair<std::string, std::string>> due;
  for (Form* f : load_order_) {
    for (const auto& c : f->controls()) {
      if (c->kind() != Kind::kTimer) continue;
      auto& t = static_cast<Timer&>(*c);
      if (!t.enabled() || t.interval <= 0) {
        // Forgets the old start, so a timer that a Tick has seen switched off waits a full
        // interval when it is on again.
        t.last_fired = -1;
        continue;
      }
      if (t.last_fired < 0) t.last_fired = now_ms;  // the interval counts from when it started
      if (t.interval == 1 || now_ms - t.last_fired >= t.interval)
        due.emplace_back(f->name(), t.name());
    }
  }
  for (const auto& [form_name, timer_name] : due) {
    if (!IsLoaded(form_name)) continue;
    Control* c = form(form_name).find(timer_name);
    // An earlier handler in this pass may have removed or disabled it.
    if (!c || !c->enabled()) continue;
    auto& t = static_cast<Timer&>(*c);
    if (t.interval <= 0) continue;
    // Counted from now, so missed intervals are not made up: with interval 100, last fired at 0
    // and a Tick at 350, it fires once and is next due at 450.
    t.last_fired = now_ms;
    if (t.on_timer) Dispatch(t.on_timer);
    Drain();  // what the handler raised runs before the next timer
  }
}

bool Application::HasFastTimer() const {
  for (Form* f : load_order_)
    for (const auto& c : f->controls())
      if (c->kind() == Kind::kTimer && c->enabled() && static_cast<Timer&>(*c).interval == 1)
        return true;
  return false;
}

// Gives the milliseconds until the next timer, 0 when one is due or not yet started, and -1 when
// none runs. Interval 500 last fired at 1000 gives 300 at 1200.
double Application::NextTimerDue(double now_ms) const {
  double best = -1;
  for (Form* f : load_order_) {
    for (const auto& c : f->controls()) {
      if (c->kind() != Kind::kTimer || !c->enabled()) continue;
      const auto& t = static_cast<const Timer&>(*c);
      if (t.interval <= 0) continue;
      const double due = t.interval == 1 || t.last_fired < 0
                             ? 0
                             : std::max(0.0, t.last_fired + t.interval - now_ms);
      if (best < 0 || due < best) best = due;
    }
  }
  return best;
}

void Application::Beep() {
  ++beeps_;
  if (backend_) backend_->Beep();
}

void Application::Flush() {
  if (backend_) backend_->Flush();
}

}  // namespace ui
