// What the capture and the file-name dialogs share: a label, a name box,
// the options "Append if exists" (0) and "New or Replace if exists" (1), OK
// and Quit (which Escape also clicks). Each dialog wires OK and Quit itself.
#pragma once

#include <string>

#include "ui/form.h"

namespace dialogs {

struct FileChoiceNames {
  const char* label;
  const char* text;
  const char* options;  // a control array
  const char* ok;
  const char* quit;
};

class FileChoiceForm : public ui::Form {
 protected:
  FileChoiceForm(ui::Application& ui, std::string name, std::string caption,
                 const FileChoiceNames& names, const char* label, const char* preset);

  // The number of the option the user picked.
  virtual void ModeChosen(int mode) = 0;
  void SetItalian(const char* label);
  // Selects an option as the dialog's load does (ModeChosen runs).
  void SelectMode(int mode);

  FileChoiceNames names_;
};

}  // namespace dialogs
