// The printer status window Skprt: one label, PrtStatus, that the windows
// using the printer fill by name (core::ShowPrinterMessage).
#pragma once

#include "core/app.h"
#include "ui/form.h"

namespace dialogs {

class PrinterStatus final : public ui::Form {
 public:
  PrinterStatus(ui::Application& ui, core::App& app);
};

}  // namespace dialogs
