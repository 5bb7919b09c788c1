/*
 * Builds the title and header texts from the app's language, version text and clock, and ends the
 * program by closing the TNC port before asking the UI to quit.
 */
#include "core/program.h"

#include "core/text.h"

namespace core {

std::string AuthorshipLine(const App& app) {
  return app.Tr("by the SKYDRIFT team", "dal gruppo SKYDRIFT");
}

std::string TitleLine(const App& app) {
  return "SKYDRIFT " + AuthorshipLine(app) + "  -  " + app.VersionText;
}

std::string HeaderLines(const App& app, const char* title) {
  return "*** SKYDRIFT [" + AuthorshipLine(app) + "] - " + app.VersionText + "\r\n" + title +
         DateText(app.clock.Today()) + " - " + TimeText(app.clock.Now()) + "\r\n\r\n";
}

void EndProgram(App& app) {
  app.tnc.CloseTncPort();
  app.ui.Quit();
}

}  // namespace core
