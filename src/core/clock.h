// Time for the whole program. Now() counts seconds since the midnight that
// began the run's first day and keeps growing past 86400, so every time-out
// and deadline survives midnight; texts show the time of day (Now() mod 86400).
#pragma once

#include <time.h>

#include <functional>
#include <map>
#include <string>

namespace core {

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

// A device inside the program that runs on its own (the TNC of a KISS port):
// a pause of the clock wakes it whenever it is due or its input may have
// come, so its timers, acknowledgements and answers to polls go on whatever
// the rest of the program waits for.
class Background {
 public:
  virtual ~Background() = default;
  // The clock value by which it must run again; infinity when only its
  // input wakes it.
  virtual double NextDue() = 0;
  // The descriptor whose input wakes it at once; -1 for none.
  virtual int WakeFd() = 0;
  // Brings it up to the clock.
  virtual void RunDue() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds, with fraction, since the midnight that began the first day.
  virtual double Now() const = 0;
  // The date of the first day.
  virtual CivilDate StartDate() const = 0;
  // Blocks for `seconds` (never spins).
  virtual void Sleep(double seconds) = 0;

  long WholeSeconds() const;
  double TimeOfDay() const;  // 0 <= value < 86400
  CivilDate Today() const;

  // Runs before every pause, so the screen shows what a handler drew before it
  // blocks.
  void SetPauseHook(std::function<void()> hook) { pause_hook_ = std::move(hook); }
  // Blocks for `seconds`, keeping the background (if any) running meanwhile.
  void Pause(double seconds);
  // The same without the pause hook, while the screen belongs to another
  // program (the shell).
  void Idle(double seconds);
  // The device that runs during pauses; null for none. Its owner clears it
  // before the device goes.
  void SetBackground(Background* background) { background_ = background; }
  Background* background() const { return background_; }

 protected:
  // Blocks for `seconds` or until `fd` (unless -1) turns readable.
  virtual void WaitFor(double seconds, int fd);

 private:
  std::function<void()> pause_hook_;
  Background* background_ = nullptr;
};

// The blocking waits the program uses.
void QuarterPause(Clock& clock);
void TenthPause(Clock& clock);
// Waits until the whole-second clock has passed the next whole second.
void NextSecondPause(Clock& clock);
void PauseSeconds(Clock& clock, double seconds);

// The machine's local time at the start of the run, carried on by the
// monotonic clock.
class SystemClock final : public Clock {
 public:
  SystemClock();
  double Now() const override;
  CivilDate StartDate() const override { return start_date_; }
  void Sleep(double seconds) override;

 protected:
  void WaitFor(double seconds, int fd) override;

 private:
  double start_of_run_;  // local time of day when the run began
  timespec start_{};     // the monotonic clock then
  CivilDate start_date_;
};

// Time that moves only when told to. A pause advances it and runs, in order,
// whatever was scheduled to happen meanwhile.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double start = 8 * 3600.0, CivilDate date = {2026, 12, 22});
  double Now() const override { return now_; }
  CivilDate StartDate() const override { return date_; }
  void Sleep(double seconds) override { AdvanceTo(now_ + seconds); }

  void AdvanceTo(double t);
  void Advance(double seconds) { AdvanceTo(now_ + seconds); }
  // Runs `action` when virtual time reaches `at` (at once on the next advance
  // when `at` is already past). Returns an id for Cancel.
  int At(double at, std::function<void()> action);
  void Cancel(int id);

 private:
  double now_;
  CivilDate date_;
  int next_id_ = 1;
  std::multimap<double, std::pair<int, std::function<void()>>> agenda_;
};

}  // namespace core
