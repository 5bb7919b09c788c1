/*
 * Builds a small window whose single centred label reads "Printer" until another text is set.
 */
#include "dialogs/printer_status.h"

#include "core/window_links.h"

namespace dialogs {

PrinterStatus::PrinterStatus(ui::Application& ui, core::App&)
    : Form(ui, core::kPrinterStatus, "Printer", {30, 10, 20, 4}) {
  auto& status = AddLabel("PrtStatus", {1, 0, 16, 1}, "Printer");
  status.centred = true;
}

}  // namespace dialogs
