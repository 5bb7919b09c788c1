// What the file editor and the directory view share: drive, directory and
// file lists that follow each other, with the current path and any reason a
// directory could not be read shown in labels beside them; and reading a
// file's lines for the editor and the viewer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/file_lists.h"
#include "ui/form.h"

namespace dialogs {

// A drive change shows that place in the directory list, a directory change
// its files in the file list; `path` shows the directory, `status` why it
// could not be read (empty when it could). Then starts in the current
// directory.
void LinkFileLists(ui::DriveList& drive, ui::DirList& dir, ui::FileList& file, ui::Label& path,
                   ui::Label& status);

// The lines of a file, each whole (CR LF or LF ends a line; other bytes, a
// lone CR included, stay as they are), with the file's size; at most
// `max_bytes` of the file are read. Nothing when the file cannot be opened.
struct FileLines {
  std::vector<std::string> lines;
  std::size_t file_size = 0;
  bool cut = false;  // the file is longer than what was read
};
std::optional<FileLines> ReadFileLines(const std::string& name, std::size_t max_bytes);

// The lines of a file split at its own line end, the first one in it (CR LF,
// LF or a lone CR; CR LF when it has none): joined by it again they give the
// file back byte for byte, whatever else it holds. Nothing when the file
// cannot be opened or is longer than `max_bytes`.
struct EditLines {
  std::vector<std::string> lines;  // the last one is empty after a final line end
  std::string line_end;
};
std::optional<EditLines> ReadEditLines(const std::string& name, std::size_t max_bytes);

// A button's caption with its Alt key.
void SetButton(ui::Control& button, const std::string& caption, char key);

}  // namespace dialogs
