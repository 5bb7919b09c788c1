/*
 * Builds a form that asks for a file name and whether to append or replace; a derived dialog
 * supplies the control names and receives the choice through ModeChosen.
 */
#include "dialogs/file_choice.h"

namespace dialogs {

FileChoiceForm::FileChoiceForm(ui::Application& ui, std::string name, std::string caption,
                               const FileChoiceNames& names, const char* label, const char* preset)
    : Form(ui, std::move(name), std::move(caption), {14, 6, 52, 11}), names_(names) {
  AddLabel(names.label, {1, 1, 20, 1}, label);
  auto& text = Add<ui::TextBox>(names.text, {21, 1, 26, 1});
  text.utf8 = true;  // a name on disk, in the system's encoding
  text.SetText(preset);
  text.SetSelStart(static_cast<int>(text.text().size()));
  const char* captions[] = {"Append if exists", "New or Replace if exists"};
  const char keys[] = {'A', 'N'};
  for (int i = 0; i < 2; ++i) {
    auto& option = Add<ui::OptionButton>(names.options, {3, 3 + i, 40, 1}, i);
    option.SetCaption(captions[i]);
    option.SetAccessKey(keys[i]);
    // `i` is captured by value because the click comes after the loop has ended; 0 is append, 1 is
    // replace.
    option.on_click = [this, i] { ModeChosen(i); };
  }
  AddButton(names.ok, {8, 6, 10, 1}, "OK", 'O');
  AddButton(names.quit, {30, 6, 10, 1}, "Quit", 'Q');
  SetCancelControl(names.quit);
}

void FileChoiceForm::SetItalian(const char* label) {
  control(names_.label).SetCaption(label);
  control(names_.options, 0).SetCaption("Accoda se esiste");
  control(names_.options, 1).SetCaption("Nuovo file anche se esiste");
  control(names_.quit).SetCaption("Esce");
  // "Esce" has no Q, so the key moves to E; A and N still fit "Accoda" and "Nuovo".
  control(names_.quit).SetAccessKey('E');
}

void FileChoiceForm::SelectMode(int mode) {
  // `mode` must be 0 or 1, the indexes the constructor gave the options.
  get<ui::OptionButton>(names_.options, mode).SetValue(true);
}

}  // namespace dialogs
