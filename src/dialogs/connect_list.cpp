/*
 * Fills a list from the connect file and calls the path the user picks. A double click and the
 * "Call now" button both go through Call, which drops the state of an earlier connect, takes the
 * selected path, unloads the form and hands the path to CallConnectPath.
 */
#include "dialogs/connect_list.h"

#include <string>

#include "core/connect_path.h"
#include "core/item_reader.h"
#include "core/text.h"
#include "core/window_links.h"

namespace dialogs {

ConnectList::ConnectList(ui::Application& ui, core::App& app)
    : Form(ui, core::kConnectList, "Connect list", {20, 3, 40, 19}), app_(app) {
  auto& list = Add<ui::ListBox>("ConList", {1, 1, 36, 12});
  list.on_dbl_click = [this] { Call(); };
  AddButton("ConCallCMD", {4, 14, 12, 1}, "Call now", 'C').on_click = [this] { Call(); };
  auto& quit = AddButton("ConQuitCMD", {22, 14, 10, 1}, "Quit", 'Q');
  SetCancelControl("ConQuitCMD");
  quit.on_click = [this] { app_.ui.Unload(core::kConnectList); };
}

void ConnectList::Load() {
  if (app_.italian()) {
    SetCaption("Lista connessioni");
    control("ConCallCMD").SetCaption("Connette");
    control("ConQuitCMD").SetCaption("Esce");
    control("ConQuitCMD").SetAccessKey('E');
  }
  auto& list = get<ui::ListBox>("ConList");
  core::ReadItems(kConnectListFile, [&list](const std::string& item) { list.AddItem(item); });
  if (list.list_count() > 0) list.SetListIndex(0);
}

void ConnectList::Call() {
  // Cleared before the port test, so a call that stops there leaves no earlier path waiting. The
  // list then stays up.
  app_.ConnectPending = 0;
  app_.ConnectPath.clear();
  app_.ConnectReply.clear();
  if (app_.tnc.ComOpenFailed == 1) return;
  const auto& list = get<ui::ListBox>("ConList");
  const int at = list.list_index();
  // Copied while the list is still loaded. With nothing selected the path is empty, and it is
  // still passed on.
  const std::string path = at >= 0 ? core::TrimRight(list.List(at)) : std::string();
  app_.ui.Unload(core::kConnectList);
  core::CallConnectPath(app_, path);
}

}  // namespace dialogs
