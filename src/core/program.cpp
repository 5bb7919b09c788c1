#include "core/program.h"

namespace core {

std::string AuthorshipLine(const App& app) {
  return app.Tr("by the SKYDRIFT team", "dal gruppo SKYDRIFT");
}

std::string TitleLine(const App& app) {
  return "SKYDRIFT " + AuthorshipLine(app) + "  -  " + app.VersionText;
}

void EndProgram(App& app) {
  app.tnc.CloseTncPort();
  app.ui.Quit();
}

}  // namespace core
