// Text for the review ring that does not pass the terminal's screen (what
// the download job reads while it calls and logs in): rows as the terminal's
// receive path makes them, so the review shows it as it would have shown it
// live.
#pragma once

#include <string_view>

#include "core/app.h"

namespace core {

class ReviewWriter {
 public:
  explicit ReviewWriter(App& app) : app_(app) {}
  ~ReviewWriter() { End(); }
  ReviewWriter(const ReviewWriter&) = delete;
  ReviewWriter& operator=(const ReviewWriter&) = delete;
  // A CR ends a row, a LF is dropped, a backspace takes the last character
  // back, a row wraps after 80 columns and a control character shows as the
  // character 32 above it. A row the terminal had begun stays as its line.
  void Add(std::string_view bytes);
  // The row begun is kept as a line of its own: what comes next, from the
  // terminal or from here, starts a new one.
  void End();

 private:
  void NextSlot();
  std::string& Row();

  App& app_;
  bool begun_ = false;
};

}  // namespace core
