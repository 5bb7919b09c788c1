// The widgets that show the controls of a form, one final class per kind of
// control. A view copies what it shows from its control in Sync() and draws
// only from that copy, so drawing never reaches into the model; user input
// goes back to the model through the dialog (FormDialog::PostControl).
#pragma once

#include <final/final.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui::finalcut {

class FormDialog;

// What every view keeps of its control: where it is and whether it can be used.
class ControlView {
 public:
  ControlView(FormDialog& dialog, Control& control) : dialog_(dialog), control_(control) {}
  virtual ~ControlView() = default;
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  Control& control() const { return control_; }
  virtual ::finalcut::FWidget& widget() = 0;
  // Takes over the control's current state and redraws what changed. True
  // when the control moved, resized, appeared or vanished: the dialog then
  // repaints as a whole.
  virtual bool Sync() = 0;
  // Only controls that take the focus get it from the keyboard or the mouse.
  virtual bool focusable() const { return false; }

 protected:
  // Geometry and visibility (true when either changed) and enabled state
  // (sets `changed`).
  bool SyncFrame(bool& changed);
  // Redraws the widget when it is on screen.
  void Repaint();
  // Caption, keys and colours, copied from the control; true when any changed.
  bool SyncLook();
  // A mouse click on the widget: focus (for tab stops) and the click itself.
  void Clicked();
  void DoubleClicked();

  FormDialog& dialog_;
  Control& control_;
  std::string caption_;
  char access_key_ = 0;
  int function_key_ = 0;
  int fore_ = -1;
  int back_ = -1;

 private:
  Rect rect_{-1, -1, 0, 0};
  int shown_ = -1;  // -1: not yet synced
  int enabled_ = -1;
};

// The caption as shown, with the hint of the function key ("F2 Save") when
// there is room for it, and where the access key sits in it (or npos).
struct ShownCaption {
  std::wstring text;
  std::size_t access_pos = std::wstring::npos;
};
ShownCaption MakeCaption(const std::string& caption, char access_key, int function_key, int width);

class LabelView final : public ::finalcut::FWidget, public ControlView {
 public:
  LabelView(FormDialog& dialog, ::finalcut::FWidget* parent, Label& label);
  ::finalcut::FWidget& widget() override { return *this; }
  bool Sync() override;
  void onMouseDown(::finalcut::FMouseEvent* ev) override;
  void onMouseDoubleClick(::finalcut::FMouseEvent* ev) override;

 private:
  void draw() override;

  std::vector<std::string> lines_;  // the caption split at its line breaks
  bool centred_ = false;
};

class ButtonView final : public ::finalcut::FWidget, public ControlView {
 public:
  ButtonView(FormDialog& dialog, ::finalcut::FWidget* parent, Button& button);
  ::finalcut::FWidget& widget() override { return *this; }
  bool Sync() override;
  bool focusable() const override { return true; }
  void onKeyPress(::finalcut::FKeyEvent* ev) override;
  void onMouseDown(::finalcut::FMouseEvent* ev) override;
  void onMouseUp(::finalcut::FMouseEvent* ev) override;
  void onFocusIn(::finalcut::FFocusEvent* ev) override;
  void onFocusOut(::finalcut::FFocusEvent* ev) override;

 private:
  void draw() override;

  bool down_ = false;  // pressed with the mouse, not yet released
};

class TextBoxView final : public ::finalcut::FWidget, public ControlView {
 public:
  TextBoxView(FormDialog& dialog, ::finalcut::FWidget* parent, TextBox& box);
  ::finalcut::FWidget& widget() override { return *this; }
  bool Sync() override;
  bool focusable() const override { return true; }
  void onKeyPress(::finalcut::FKeyEvent* ev) override;
  void onMouseDown(::finalcut::FMouseEvent* ev) override;
  void onFocusIn(::finalcut::FFocusEvent* ev) override;
  void onFocusOut(::finalcut::FFocusEvent* ev) override;

 private:
  void draw() override;
  void PlaceCursor();
  // The cell that byte `byte` of the text begins (or the one after the last).
  int CellAt(int byte) const;

  std::string text_;
  int byte_start_ = 0;
  int byte_length_ = 0;
  std::wstring cells_;            // what each cell shows
  std::vector<int> cell_starts_;  // the byte each cell begins at
  // In cells:
  int sel_start_ = 0;
  int sel_length_ = 0;
  int caret_ = 0;
  int scroll_ = 0;  // first cell shown
  bool password_ = false;
};

class PictureView final : public ::finalcut::FWidget, public ControlView {
 public:
  PictureView(FormDialog& dialog, ::finalcut::FWidget* parent, Picture& picture);
  ::finalcut::FWidget& widget() override { return *this; }
  bool Sync() override;
  void onMouseDown(::finalcut::FMouseEvent* ev) override;
  void onMouseDoubleClick(::finalcut::FMouseEvent* ev) override;

 private:
  void draw() override;

  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> cells_;
};

class ListBoxView final : public ::finalcut::FWidget, public ControlView {
 public:
  ListBoxView(FormDialog& dialog, ::finalcut::FWidget* parent, ListBox& list);
  ::finalcut::FWidget& widget() override { return *this; }
  bool Sync() override;
  bool focusable() const override { return true; }
  void onKeyPress(::finalcut::FKeyEvent* ev) override;
  void onMouseDown(::finalcut::FMouseEvent* ev) override;
  void onMouseDoubleClick(::finalcut::FMouseEvent* ev) override;
  void onWheel(::finalcut::FWheelEvent* ev) override;
  void onFocusIn(::finalcut::FFocusEvent* ev) override;
  void onFocusOut(::finalcut::FFocusEvent* ev) override;

 private:
  void draw() override;
  int ItemAt(int y) const;  // -1 below the last item

  std::vector<std::string> items_;
  int index_ = -1;
  int top_ = 0;
};

// Check boxes and option buttons: a mark and a caption.
class ToggleView final : public ::finalcut::FWidget, public ControlView {
 public:
  ToggleView(FormDialog& dialog, ::finalcut::FWidget* parent, Control& toggle);
  ::finalcut::FWidget& widget() override { return *this; }
  bool Sync() override;
  bool focusable() const override { return true; }
  void onKeyPress(::finalcut::FKeyEvent* ev) override;
  void onMouseDown(::finalcut::FMouseEvent* ev) override;
  void onFocusIn(::finalcut::FFocusEvent* ev) override;
  void onFocusOut(::finalcut::FFocusEvent* ev) override;

 private:
  void draw() override;

  bool option_;
  bool checked_ = false;
};

class FrameView final : public ::finalcut::FWidget, public ControlView {
 public:
  FrameView(FormDialog& dialog, ::finalcut::FWidget* parent, Frame& frame);
  ::finalcut::FWidget& widget() override { return *this; }
  bool Sync() override;

 private:
  void draw() override;
};

// The view of a control, or null for controls that show nothing (timers).
std::unique_ptr<ControlView> MakeView(FormDialog& dialog, ::finalcut::FWidget* parent,
                                      Control& control);

// The sixteen PC colours are FINAL CUT's first sixteen, in the same order.
inline ::finalcut::FColor PcColor(int c) {
  return static_cast<::finalcut::FColor>(c & 15);
}

}  // namespace ui::finalcut
