#include "core/connect_path.h"

#include <string>

namespace core {

void CallConnectPath(App& app, std::string_view path) {
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) {
    app.ConnectPath.clear();
    if (!path.empty()) app.tnc.SendLine("C " + std::string(path));
    return;
  }
  app.tnc.SendLine("C " + std::string(path.substr(0, slash)));
  app.ConnectPath = std::string(path.substr(slash + 1));
  PauseSeconds(app.clock, 1);
  app.ConnectPending = 1;
}

}  // namespace core
