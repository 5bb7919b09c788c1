/*
 * Links the drive, directory and file lists through their change handlers, and reads files into
 * lines for other dialogs. Both readers take their bytes from ReadHead, which opens the file in
 * binary so that line ends arrive as they are on disk. ReadFileLines takes a file over the limit
 * and marks it cut; ReadEditLines refuses one, as saving a part would lose the rest.
 */
#include "dialogs/file_chooser.h"

#include <fstream>

#include "core/file_names.h"
#include "ui/application.h"

namespace dialogs {

void LinkFileLists(ui::DriveList& drive, ui::DirList& dir, ui::FileList& file, ui::Label& path,
                   ui::Label& status) {
  // The handlers keep references to the controls, so the controls must live as long as a handler
  // can run.
  drive.on_change = [&drive, &dir] { dir.SetPath(drive.drive()); };
  dir.on_change = [&dir, &file, &path, &status] {
    file.SetPath(dir.path());
    path.SetCaption(" " + dir.path());
    status.SetCaption(dir.status().empty() ? file.status() : dir.status());
  };
  drive.Refresh();
  if (ui::FileSystem* disk = drive.form().app().file_system())
    dir.SetPath(disk->CurrentDirectory());
}

namespace {

// The first `max_bytes` of a file, and its size.
std::optional<std::string> ReadHead(const std::string& name, std::size_t max_bytes,
                                    std::size_t& file_size) {
  const auto found = core::FindFile(name);
  if (!found) return std::nullopt;
  std::ifstream in(*found, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const auto end = in.tellg();
  // tellg gives -1 when it fails, which counts as size 0.
  file_size = end > 0 ? static_cast<std::size_t>(end) : 0;
  in.seekg(0);
  std::string bytes(std::min(file_size, max_bytes), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
  return bytes;
}

}  // namespace

std::optional<FileLines> ReadFileLines(const std::string& name, std::size_t max_bytes) {
  FileLines out;
  const auto head = ReadHead(name, max_bytes, out.file_size);
  if (!head) return std::nullopt;
  const std::string& bytes = *head;
  out.cut = out.file_size > bytes.size();
  std::size_t from = 0;
  while (from < bytes.size()) {
    auto lf = bytes.find('\n', from);
    const bool ended = lf != std::string::npos;
    if (!ended) lf = bytes.size();
    std::size_t stop = lf;
    // Only a CR right before a found LF is dropped: "A\r\nB\r" gives "A" and "B\r".
    if (ended && stop > from && bytes[stop - 1] == '\r') --stop;
    out.lines.emplace_back(bytes, from, stop - from);
    from = lf + 1;
  }
  return out;
}

std::optional<EditLines> ReadEditLines(const std::string& name, std::size_t max_bytes) {
  std::size_t size = 0;
  const auto bytes = ReadHead(name, max_bytes, size);
  if (!bytes || size > bytes->size()) return std::nullopt;
  EditLines out;
  out.line_end = "\r\n";
  // The first CR or LF decides: "A\nB\r\n" is split at LF and gives "A", "B\r" and "".
  if (const auto first = bytes->find_first_of("\r\n"); first != std::string::npos)
    out.line_end = bytes->compare(first, 2, "\r\n") == 0 ? "\r\n" : bytes->substr(first, 1);
  // Runs at least once, so an empty file gives one empty line.
  for (std::size_t from = 0;;) {
    const auto end = bytes->find(out.line_end, from);
    out.lines.emplace_back(*bytes, from, end == std::string::npos ? std::string::npos : end - from);
    if (end == std::string::npos) break;
    from = end + out.line_end.size();
  }
  return out;
}

void SetButton(ui::Control& button, const std::string& caption, char key) {
  button.SetCaption(caption);
  button.SetAccessKey(key);
}

}  // namespace dialogs
