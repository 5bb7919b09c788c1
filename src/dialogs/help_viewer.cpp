/*
 * Shows a help text as a list, one entry to a line. HelpViewer::Load asks ReadHelpLines for the
 * raw lines, expands their tabs and selects the first; when nothing could be read the list stays
 * empty and no entry is selected.
 */
#include "dialogs/help_viewer.h"

#include <fstream>
#include <iterator>

#include "core/file_names.h"
#include "core/text.h"
#include "core/window_links.h"

namespace dialogs {

std::vector<std::string> ReadHelpLines(const std::string& name) {
  std::vector<std::string> lines;
  // The working directory's own help comes first, then the installed one.
  auto path = core::FindFile(name);
  if (!path) path = core::FindInstalledFile(name);
  if (!path) return lines;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return lines;
  std::string line;
  bool begun = false;       // bytes of a line not yet ended
  bool cr_pending = false;  // a CR that ends the line if LF follows
  auto keep = [&line](char c) {
    if (line.size() < kMaxHelpLineLength) line += c;
  };
  for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
    const char c = *it;
    if (c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      begun = cr_pending = false;
      if (lines.size() >= kMaxHelpLines) break;
      continue;
    }
    // Only the CR right before an LF is dropped. In "a", CR, CR, LF the second CR shows that the
    // first was text, so the line kept is "a" and one CR.
    if (cr_pending) keep('\r');
    begun = true;
    cr_pending = c == '\r';
    if (!cr_pending) keep(c);
  }
  // A last line without LF still counts. After the break at kMaxHelpLines begun is false, so
  // nothing is added here.
  if (begun) lines.push_back(std::move(line));
  return lines;
}

HelpViewer::HelpViewer(ui::Application& ui, core::App& app)
    : Form(ui, core::kHelpViewer, "SKYDRIFT on line help", {1, 1, 78, 23}), app_(app) {
  Add<ui::ListBox>("HelpList", {1, 1, 74, 17});
  AddButton("HelpQuitCMD", {33, 19, 10, 1}, "QUIT", 'Q').on_click = [this] { Hide(); };
  SetCancelControl("HelpQuitCMD");
}

void HelpViewer::Load() {
  auto& quit = control("HelpQuitCMD");
  quit.SetCaption(app_.Tr("QUIT", "Esce"));
  quit.SetAccessKey(app_.italian() ? 'E' : 'Q');
  auto& list = get<ui::ListBox>("HelpList");
  for (const std::string& line : ReadHelpLines(kHelpFileName)) list.AddItem(core::ExpandTabs(line));
  if (list.list_count() > 0) list.SetListIndex(0);
}

}  // namespace dialogs
