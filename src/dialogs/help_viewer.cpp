#include "dialogs/help_viewer.h"

#include <algorithm>
#include <filesystem>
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
  AddLabel("HelpFolderLab", {1, 0, kFolderWidth, 1}, "");
  Add<ui::ListBox>("HelpList", {1, 1, 74, 17});
  AddButton("HelpQuitCMD", {33, 19, 10, 1}, "QUIT", 'Q').on_click = [this] { Hide(); };
  SetCancelControl("HelpQuitCMD");
}

// The help is the same for every folder (the installed one serves where a
// folder has none): the line above it says which folder this is and its port.
std::string HelpViewer::FolderLine() const {
  std::error_code ignored;
  std::string folder = std::filesystem::current_path(ignored).string();
  const std::string head = app_.Tr("This folder: ", "Questa cartella: ");
  const std::string tail = app_.Tr("   its port: ", "   la sua porta: ") + app_.settings[1];
  const std::size_t room = kFolderWidth - std::min<std::size_t>(kFolderWidth, head.size() + tail.size());
  // A deep folder keeps its last part in sight.
  if (folder.size() > room) folder = room > 3 ? "..." + folder.substr(folder.size() - room + 3) : "";
  return head + folder + tail;
}

void HelpViewer::Load() {
  control("HelpFolderLab").SetCaption(FolderLine());
  auto& quit = control("HelpQuitCMD");
  quit.SetCaption(app_.Tr("QUIT", "Esce"));
  quit.SetAccessKey(app_.italian() ? 'E' : 'Q');
  auto& list = get<ui::ListBox>("HelpList");
  for (const std::string& line : ReadHelpLines(kHelpFileName)) list.AddItem(core::ExpandTabs(line));
  if (list.list_count() > 0) list.SetListIndex(0);
}

}  // namespace dialogs
