/*
 * Switches the terminal's text timer on or off to match SendTextState, doing nothing when the
 * window or timer is absent.
 */
#include "core/send_text_link.h"

#include "core/app.h"
#include "core/window_links.h"

namespace core {

void FollowSendTextState(App& app) {
  if (!app.ui.IsLoaded(kTerminalWindow)) return;
  auto* timer = app.ui.form(kTerminalWindow).find("TxTextTimer");
  if (!timer) return;
  auto& t = static_cast<ui::Timer&>(*timer);
  const bool on = app.SendTextState > kSendTextIdle;
  t.interval = on ? 10 : 0;
  t.SetEnabled(on);
}

}  // namespace core
