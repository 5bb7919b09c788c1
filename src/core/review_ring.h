// How received text becomes rows of 80 columns, the rows of the terminal's
// receive area and of the review ring; and a writer of such rows into the
// ring for text that does not pass the terminal's screen (what the download
// job reads while it calls and logs in), so the review shows it as the
// screen would have shown it live.
#pragma once

#include <string>
#include <string_view>

#include "core/app.h"
#include "ui/charset.h"

namespace core {

// Where the rows go (the receive area and the ring, or the ring alone).
class RowTarget {
 public:
  // The row being filled.
  virtual std::string& Row() = 0;
  // The row is full: what follows goes on a new one.
  virtual void WrapRow() = 0;

 protected:
  ~RowTarget() = default;
};

// A CR ends a row, a LF is dropped, a backspace takes the last character
// back (a whole one, in UTF-8), a row wraps after 80 columns and a control
// character shows as the character 32 above it. In UTF-8 a character of
// several bytes takes one column, also when it comes split across reads.
class RowRules {
 public:
  static constexpr int kColumns = 80;
  enum class Byte { kDropped, kErased, kEndOfLine, kShown };

  // The character set the bytes are in; a change starts the next character
  // afresh.
  void SetCharset(ui::Charset charset);
  // Takes one byte into the row `rows` is filling. After kEndOfLine the
  // caller starts the new row.
  Byte Take(char c, RowTarget& rows);
  // A row begun other than by Take: it starts empty at column 0.
  void NewRow();
  // The columns the row being filled holds.
  int column() const { return column_; }

 private:
  ui::Charset charset_ = ui::Charset::kCp437;
  ui::CellSplitter cells_;
  int column_ = 0;
};

class ReviewWriter : private RowTarget {
 public:
  explicit ReviewWriter(App& app) : app_(app) {}
  ~ReviewWriter() { End(); }
  ReviewWriter(const ReviewWriter&) = delete;
  ReviewWriter& operator=(const ReviewWriter&) = delete;
  // Rows as RowRules makes them, in the character set settings line 20
  // names. A row the terminal had begun stays as its line.
  void Add(std::string_view bytes);
  // The row begun is kept as a line of its own: what comes next, from the
  // terminal or from here, starts a new one.
  void End();

 private:
  std::string& Row() override;
  void WrapRow() override { NextSlot(); }
  void NextSlot();

  App& app_;
  RowRules rules_;
  bool begun_ = false;
};

}  // namespace core
