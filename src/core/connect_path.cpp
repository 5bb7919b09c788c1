/*
 * Sends the first hop and stores the rest: "A/B/C" sends "C A" and leaves "B/C" in ConnectPath.
 */
#include "core/connect_path.h"

namespace core {

void CallConnectPath(App& app, std::string path) {
  const auto slash = path.find('/');
  if (slash == std::string::npos) {
    app.ConnectPath.clear();
    if (!path.empty()) app.tnc.SendLine("C " + path);
    return;
  }
  app.tnc.SendLine("C " + path.substr(0, slash));
  app.ConnectPath = path.substr(slash + 1);
  PauseSeconds(app.clock, 1);
  app.ConnectPending = 1;
}

}  // namespace core
