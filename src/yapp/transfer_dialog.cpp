/*
 * Lets the user pick a transfer and passes the choice on through two strings in the App,
 * AutoChoice and TransferKind. The mode list always has six rows; the Manual/job list and the
 * RX/TX options swap their texts in place through SetModes. Ok copies the selected texts, then
 * shows either the job window or the transfer window. The choice is compared as literal text, so
 * an entry changed in a table must change in the comparisons too.
 */
#include "yapp/transfer_dialog.h"

#include <string>

#include "core/window_links.h"

namespace yapp {
namespace {

// The three manual tables line up row by row, because SetModes keeps the row number: with GET
// selected (row 1), a click on TX lands on PUT.
const char* const kDownloadModes[6] = {
    "D", "GET", "Yapp (D)", "YD (+ RESUME) (FBB)", "YGET (+ RESUME) (FBB)", "TPK"};
const char* const kReceiveModes[6] = {
    "D", "GET", "Yapp (D)", "YD (+ RESUME) (FBB)", "YGET (+ RESUME) (FBB)", ""};
const char* const kSendModes[6] = {"U", "PUT", "YAPP (U)", "YU (FBB)", "YPUT (FBB)", ""};
// With the automatic job only the FBB download is offered; the blank
// entries keep the list's rows.
const char* const kJobModes[6] = {"YD (+ RESUME) (FBB)",   "   ", "        ", "                   ",
                                  "                     ", ""};

constexpr const char* kManual = "Manual";
constexpr const char* kJob = "SKYDRIFT";

// Matches the whole entry text, so the blank filler rows and TPK give false and Ok opens no window
// for them.
bool OpensTransferWindow(const std::string& kind) {
  for (const char* k : {"D", "GET", "U", "PUT", "Yapp (D)", "YD (+ RESUME) (FBB)",
                        "YGET (+ RESUME) (FBB)", "YAPP (U)", "YU (FBB)", "YPUT (FBB)"})
    if (kind == k) return true;
  return false;
}

}  // namespace

TransferDialog::TransferDialog(ui::Application& ui, core::App& app)
    : Form(ui, core::kTransferDialog, "File transfer", {14, 4, 52, 17}), app_(app) {
  auto& title = Add<ui::Picture>("DownTitPic", {1, 0, 20, 3});
  title.SetBackColor(ui::kBlue);
  title.SetForeColor(ui::kYellow);
  title.Clear();
  Add<ui::Picture>("DownRTxPic", {38, 0, 10, 3}).Clear();

  auto& modes = Add<ui::ListBox>("ModeList", {1, 4, 26, 7});
  modes.SetAccessKey('M');
  auto& autos = Add<ui::ListBox>("AutoList", {30, 4, 14, 3});
  autos.SetAccessKey('A');
  autos.on_click = [this] {
    if (Manual()) {
      SetModes(kReceiveModes);
    } else {
      SetModes(kJobModes);
    }
    get<ui::OptionButton>("RXDownOpt").SetValue(true);
  };
  auto& rx = Add<ui::OptionButton>("RXDownOpt", {30, 8, 10, 1});
  rx.SetCaption("  R X");
  rx.SetAccessKey('R');
  // While the job is chosen, RX and TX leave the list alone, so it keeps its single FBB entry.
  rx.on_click = [this] {
    if (Manual()) SetModes(kReceiveModes);
  };
  auto& tx = Add<ui::OptionButton>("TXDownOPT", {30, 9, 10, 1});
  tx.SetCaption("  T X");
  tx.SetAccessKey('T');
  tx.on_click = [this] {
    if (Manual()) SetModes(kSendModes);
  };
  AddButton("DownOKCMD", {8, 12, 8, 1}, "OK ", 'O').on_click = [this] { Ok(); };
  SetDefaultControl("DownOKCMD");
  AddButton("DownQuitCMD", {28, 12, 10, 1}, " Quit ", 'Q').on_click = [this] { Close(); };
  AddLabel("DownMsgLab", {1, 13, 48, 1}, "").SetForeColor(ui::kRed);
  SetCancelControl("DownQuitCMD");
}

void TransferDialog::Load() {
  auto& title = get<ui::Picture>("DownTitPic");
  title.Clear();
  const bool it = app_.italian();
  for (const char* line : {"         ", it ? " Scambio -//--->>>" : " FILES -//----->>>",
                           it ? " <<<-----//- FILES" : " <<<--//--Exchange"})
    title.Print(line, true);
  if (it) {
    control("DownQuitCMD").SetCaption("Esce");
    control("DownQuitCMD").SetAccessKey('E');
  }
  // Selecting from code runs the list's click, which picks RX and sets the
  // receive entries; the mode list is filled after it so that TPK shows.
  auto& autos = get<ui::ListBox>("AutoList");
  autos.Clear();
  autos.AddItem(kManual);
  autos.AddItem(kJob);
  autos.SetListIndex(0);
  auto& modes = get<ui::ListBox>("ModeList");
  modes.Clear();
  for (const char* m : kDownloadModes) modes.AddItem(m);
  modes.SetListIndex(0);
  modes.SetFocus();
}

bool TransferDialog::Manual() const {
  const auto& autos = get<ui::ListBox>("AutoList");
  return autos.list_index() >= 0 && autos.List(autos.list_index()) == kManual;
}

// The entries change in place; the selection stays on the same row.
void TransferDialog::SetModes(const char* const (&entries)[6]) {
  auto& modes = get<ui::ListBox>("ModeList");
  // Read before the rows are replaced. The index stays valid because each table has exactly six
  // entries, which the parameter type enforces; a negative one means no selection and is left so.
  const int at = modes.list_index();
  modes.Clear();
  for (const char* m : entries) modes.AddItem(m);
  if (at >= 0) modes.SetListIndex(at);
}

void TransferDialog::Ok() {
  const auto& autos = get<ui::ListBox>("AutoList");
  const auto& modes = get<ui::ListBox>("ModeList");
  app_.AutoChoice = autos.list_index() >= 0 ? autos.List(autos.list_index()) : "";
  app_.TransferKind = modes.list_index() >= 0 ? modes.List(modes.list_index()) : "";
  // Held in a local because the job branches reload or unload this very dialog; after that they
  // use ui and local strings, not members.
  ui::Application& ui = app_.ui;
  // The job makes its own link: while one is up the dialog stays, back on
  // its manual lists, and says why.
  if (app_.AutoChoice == kJob && app_.LinkState == core::kLinkUp) {
    // Built before the reload, while app_ can still be used; the caption is then set on the form
    // looked up anew.
    const std::string why = app_.Tr("Disconnect first: the job makes its own link",
                                    "Disconnettere prima: il job si collega da solo");
    ui.Beep();
    ui.Reload(core::kTransferDialog);
    ui.form(core::kTransferDialog).control("DownMsgLab").SetCaption(why);
    return;
  }
  // TransferWindow::Load neither re-enables the start buttons nor empties the name boxes, so a
  // window left from an earlier transfer is dropped here instead of reused.
  ui.Unload(core::kTransferWindow);
  Hide();
  if (app_.AutoChoice == kJob) {
    // The job's lists are not kept: FILES opens on the manual ones again.
    ui.Unload(core::kTransferDialog);
    if (!ui.IsRegistered(core::kDownloadJobWindow)) {
      ui.Beep();
      return;
    }
    ui.Show(core::kDownloadJobWindow);
    return;
  }
  const std::string kind = app_.TransferKind;
  if (!OpensTransferWindow(kind)) return;
  if (kind == "YU (FBB)" || kind == "YPUT (FBB)") {
    // TransferWindow::Load hides the description box, so this layout has to be set after Load has
    // run. The box shares its row with the percent scale, hence both scale labels go; StartSend
    // brings the scale back.
    ui::Form& window = ui.form(core::kTransferWindow);
    window.control("D2WorkLab")
        .SetCaption(std::string(7, ' ') + "Uploading File Description (max 40 characters)");
    window.control("D2WorkLa2").SetVisible(false);
    window.control("D2WorkLa3").SetVisible(false);
    window.control("D2DesFiltext").SetVisible(true);
  }
  ui.Show(core::kTransferWindow);
}

void TransferDialog::Close() {
  Hide();
  app_.ui.Unload(core::kTransferDialog);
}

}  // namespace yapp
