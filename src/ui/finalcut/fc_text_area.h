// The view of a multi-line text field: the rows it shows, copied from the
// model at each change (never the whole text, which may be large), the
// cursor, and the keys, clicks and wheel turns it sends back.
#pragma once

#include <final/final.h>

#include <string>
#include <vector>

#include "ui/finalcut/fc_widgets.h"
#include "ui/text_area.h"

namespace ui::finalcut {

class TextAreaView final : public ::finalcut::FWidget, public ControlView {
 public:
  TextAreaView(FormDialog& dialog, ::finalcut::FWidget* parent, TextArea& area);
  ::finalcut::FWidget& widget() override { return *this; }
  bool Sync() override;
  bool focusable() const override { return true; }
  void onKeyPress(::finalcut::FKeyEvent* ev) override;
  void onMouseDown(::finalcut::FMouseEvent* ev) override;
  void onWheel(::finalcut::FWheelEvent* ev) override;
  void onFocusIn(::finalcut::FFocusEvent* ev) override;
  void onFocusOut(::finalcut::FFocusEvent* ev) override;

 private:
  void draw() override;

  std::vector<std::string> rows_;
  int cursor_x_ = 0;
  int cursor_y_ = 0;
  bool read_only_ = false;
};

}  // namespace ui::finalcut
