// The application object of the forms model: it knows every form by name,
// loads a form on first reference, runs the timers at each tick of the loop
// and queues events so that one handler always runs to its end before the next.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/form.h"

namespace ui {

class FileSystem;

// What a backend offers the model: a beep, and drawing what is due before the
// program blocks in a pause.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Beep() = 0;
  virtual void Flush() = 0;
  // Hands the terminal to an interactive program (a shell) and takes it back.
  virtual int RunExternal(const std::function<int()>& program) { return program(); }
};

class Application {
 public:
  using Factory = std::function<std::unique_ptr<Form>(Application&)>;

  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  void Register(std::string name, Factory factory);
  // Whether a form of that name exists at all (a window still to be built
  // is simply not registered).
  bool IsRegistered(std::string_view name) const { return forms_.find(name) != forms_.end(); }

  // The form of that name, loaded (and its Load run) if it is not loaded.
  Form& form(std::string_view name);
  template <typename T>
  T& form_as(std::string_view name) {
    return static_cast<T&>(form(name));
  }
  bool IsLoaded(std::string_view name) const;
  // The loaded forms in the order they were loaded.
  std::vector<Form*> loaded_forms() const;

  void Show(std::string_view name) { form(name).Show(); }
  void Hide(std::string_view name);
  // Discards the form and its controls' values. Safe from the form's own
  // handlers: the object lives until the current event has been handled.
  void Unload(std::string_view name);
  // Unload if loaded, then show: the form's Load runs afresh.
  void Reload(std::string_view name);
  // Shows the form modally; `then` runs once it is hidden or unloaded.
  void ShowModal(std::string_view name, std::function<void()> then);
  Form* modal_form() const;
  // The form the keyboard talks to: the modal dialog while one is up, else
  // the visible form shown or raised last.
  Form* active_form() const;
  // Brings a loaded form to the front and gives it the keyboard, as a click
  // on its window does; the windows it owns stay in front of it.
  void Raise(Form& f);
  // The loaded forms from back to front.
  const std::vector<Form*>& z_order() const { return z_order_; }

  // Events from the user or the backend. Each runs as one handler; an event
  // raised while a handler runs waits until it has finished.
  void Post(std::function<void()> event);
  // A function key that no control of the form in front bears and that form
  // leaves alone; true when it was taken (F1 opens the help).
  std::function<bool(int fn)> on_function_key;

  // One tick of the loop at time `now_ms`: the queued events, then every
  // enabled timer that is due (interval 1: every tick).
  void Tick(double now_ms);
  // True while a timer of interval 1 is enabled on a loaded form: the loop
  // must tick quickly instead of waiting for input.
  bool HasFastTimer() const;
  // Milliseconds until the next timer is due, -1 when no timer runs.
  double NextTimerDue(double now_ms) const;

  void Beep();
  int beeps() const { return beeps_; }
  void Flush();
  void SetBackend(Backend* b) { backend_ = b; }
  Backend* backend() const { return backend_; }

  // What the drive, directory and file lists read; none: they stay empty.
  FileSystem* file_system() const { return file_system_; }
  void SetFileSystem(FileSystem* fs) { file_system_ = fs; }

  void Quit() { quit_ = true; }
  bool quit_requested() const { return quit_; }

  // Bumped when a form is loaded, unloaded, shown or hidden.
  std::uint64_t revision() const { return revision_; }
  void Touch() { ++revision_; }

 private:
  friend class Form;
  void Dispatch(const std::function<void()>& event);
  void Drain();
  void ClosedModal(Form& f);
  void Collect();

  struct Entry {
    Factory factory;
    std::unique_ptr<Form> form;
  };
  std::map<std::string, Entry, std::less<>> forms_;
  std::vector<Form*> load_order_;
  std::vector<Form*> z_order_;  // front last
  Form* active_ = nullptr;      // raised last; may stand behind the forms it owns
  std::vector<std::unique_ptr<Form>> graveyard_;
  std::deque<std::function<void()>> queue_;
  struct Modal {
    Form* form;
    std::function<void()> then;
  };
  std::vector<Modal> modals_;
  Backend* backend_ = nullptr;
  FileSystem* file_system_ = nullptr;
  int depth_ = 0;
  int beeps_ = 0;
  bool quit_ = false;
  std::uint64_t revision_ = 0;
  std::uint64_t loads_ = 0;
};

}  // namespace ui
