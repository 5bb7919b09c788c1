// The buffer dialog Skbuff: clears, prints or saves to a file the terminal's
// review ring, oldest line first. It stays open until Quit.
#pragma once

#include <string>

#include "core/app.h"
#include "ui/form.h"

namespace dialogs {

// The lines of the ring in output order, each ended by CR LF: from the slot
// after LineBufferPos up to the last, slot 0, then slot 1 up to
// LineBufferPos (the newest). Free slots (one blank) are left out.
std::string BufferLines(const core::App& app);

// Writes the save title's header and the ring to BufferFileName, appended or
// anew by BufferFileMode; nothing when the name is empty. A failure shows on
// the buffer dialog, if it is loaded, and beeps.
void SaveBuffer(core::App& app);

class BufferDialog final : public ui::Form {
 public:
  BufferDialog(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  void Perform();
  void Print();

  core::App& app_;
};

}  // namespace dialogs
