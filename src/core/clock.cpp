#include "core/clock.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace core {
namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long DaysFromCivil(CivilDate d) {
  // Years are counted from 1 March, which puts the leap day at the end; January and February
  // belong to the year before.
  const int y = d.year - (d.month <= 2 ? 1 : 0);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

}  // namespace

long Clock::WholeSeconds() const {
  return static_cast<long>(std::floor(Now()));
}

double Clock::TimeOfDay() const {
  const double t = std::fmod(Now(), 86400.0);
  // fmod keeps the sign of its dividend, so a time before the first midnight is lifted back into
  // range.
  return t < 0 ? t + 86400.0 : t;
}

CivilDate Clock::Today() const {
  // A Now() of 90000 is 01:00 on the second day: one whole day is added to StartDate().
  const long days = static_cast<long>(std::floor(Now() / 86400.0));
  return CivilFromDays(DaysFromCivil(StartDate()) + days);
}

void Clock::Pause(double seconds) {
  if (pause_hook_) pause_hook_();
  Idle(seconds);
}

void Clock::Idle(double seconds) {
  if (!background_) {
    if (seconds > 0) Sleep(seconds);
    return;
  }
  // A device that says it is due at once still lets some time pass, so a
  // pause never spins.
  constexpr double kLeastWake = 0.001;
  const double end = Now() + seconds;
  for (double now = Now(); now < end && background_; now = Now()) {
    const double until = std::min(end, std::max(background_->NextDue(), now + kLeastWake));
    WaitFor(until - now, background_->WakeFd());
    if (background_) background_->RunDue();
  }
}

void Clock::WaitFor(double seconds, int) {
  Sleep(seconds);
}

void QuarterPause(Clock& clock) {
  clock.Pause(0.25);
}
void TenthPause(Clock& clock) {
  clock.Pause(0.1);
}
void PauseSeconds(Clock& clock, double seconds) {
  clock.Pause(seconds);
}

// From 10.3 this waits 0.7 seconds; from exactly 11.0 it waits a full second, to 12.
void NextSecondPause(Clock& clock) {
  const double now = clock.Now();
  const double next = std::floor(now) + 1.0;
  clock.Pause(next - now);
  // A sleep may return a hair early; make sure the second has turned.
  while (clock.Now() < next) clock.Sleep(next - clock.Now() + 1e-4);
}

SystemClock::SystemClock() {
  // Both clocks are read back to back, so start_ and start_of_run_ stand for the same moment.
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  clock_gettime(CLOCK_MONOTONIC, &start_);
  time_t secs = wall.tv_sec;
  tm local{};
  localtime_r(&secs, &local);
  start_date_ = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  start_of_run_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + wall.tv_nsec / 1e9;
}

double SystemClock::Now() const {
  // The wall clock is read once; from then on time only moves forward, so a
  // clock set back (or on) while the program runs never stalls a pause or
  // fires every deadline at once.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return start_of_run_ + static_cast<double>(now.tv_sec - start_.tv_sec) +
         (now.tv_nsec - start_.tv_nsec) / 1e9;
}

void SystemClock::Sleep(double seconds) {
  if (seconds <= 0) return;
  timespec req{};
  req.tv_sec = static_cast<time_t>(seconds);
  req.tv_nsec = static_cast<long>((seconds - static_cast<double>(req.tv_sec)) * 1e9);
  // nanosleep leaves the remaining time in req, so a signal does not shorten the sleep.
  while (nanosleep(&req, &req) != 0 && errno == EINTR) {
  }
}

void SystemClock::WaitFor(double seconds, int fd) {
  if (fd < 0) return Sleep(seconds);
  if (seconds <= 0) return;
  timespec limit{};
  limit.tv_sec = static_cast<time_t>(seconds);
  limit.tv_nsec = static_cast<long>((seconds - static_cast<double>(limit.tv_sec)) * 1e9);
  pollfd input{fd, POLLIN, 0};
  // Woken early by a signal, the pause's loop waits again for what is left.
  ppoll(&input, 1, &limit, nullptr);
}

VirtualClock::VirtualClock(double start, CivilDate date) : now_(start), date_(date) {}

void VirtualClock::AdvanceTo(double t) {
  while (!agenda_.empty() && agenda_.begin()->first <= t) {
    // The entry leaves the agenda before its action runs, so the action may itself schedule,
    // cancel or advance. The time is set first, and an overdue entry does not turn it back.
    auto node = agenda_.extract(agenda_.begin());
    if (node.key() > now_) now_ = node.key();
    node.mapped().second();
  }
  if (t > now_) now_ = t;
}

int VirtualClock::At(double at, std::function<void()> action) {
  const int id = next_id_++;
  agenda_.emplace(at, std::make_pair(id, std::move(action)));
  return id;
}

void VirtualClock::Cancel(int id) {
  // The agenda is ordered by time, so an id needs a search; one that has already run is simply not
  // found.
  for (auto it = agenda_.begin(); it != agenda_.end(); ++it) {
    if (it->second.first == id) {
      agenda_.erase(it);
      return;
    }
  }
}

}  // namespace core
