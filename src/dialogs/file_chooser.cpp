/*
 * Chains the drive, directory and file lists so that a change flows one way, and splits a file's
 * bytes into lines. The chain lives in the on_change handlers, which hold references to the
 * controls, so all of them must stay on the form together.
 */
#include "dialogs/file_chooser.h"

#include <fstream>

#include "core/file_names.h"
#include "ui/application.h"

namespace dialogs {

void LinkFileLists(ui::DriveList& drive, ui::DirList& dir, ui::FileList& file, ui::Label& path,
                   ui::Label& status) {
  drive.on_change = [&drive, &dir] { dir.SetPath(drive.drive()); };
  dir.on_change = [&dir, &file, &path, &status] {
    file.SetPath(dir.path());
    path.SetCaption(" " + dir.path());
    // A directory that cannot be read explains more than the file list's own status, so its reason
    // comes first.
    status.SetCaption(dir.status().empty() ? file.status() : dir.status());
  };
  // The handlers are already in place, so these first changes fill the dependent lists and labels
  // too.
  drive.Refresh();
  if (ui::FileSystem* disk = drive.form().app().file_system())
    dir.SetPath(disk->CurrentDirectory());
}

std::optional<FileLines> ReadFileLines(const std::string& name, std::size_t max_bytes) {
  const auto found = core::FindFile(name);
  if (!found) return std::nullopt;
  std::ifstream in(*found, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  FileLines out;
  const auto end = in.tellg();
  // tellg gives -1 on failure, which counts as size 0.
  out.file_size = end > 0 ? static_cast<std::size_t>(end) : 0;
  in.seekg(0);
  std::string bytes(std::min(out.file_size, max_bytes), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A short read keeps only the bytes that arrived, and the file then counts as cut.
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
  out.cut = out.file_size > bytes.size();
  std::size_t from = 0;
  while (from < bytes.size()) {
    // "a\r\nb" gives "a" and "b"; "a\n" gives only "a", with no empty line after it.
    auto lf = bytes.find('\n', from);
    const bool ended = lf != std::string::npos;
    if (!ended) lf = bytes.size();
    std::size_t stop = lf;
    if (ended && stop > from && bytes[stop - 1] == '\r') --stop;
    out.lines.emplace_back(bytes, from, stop - from);
    from = lf + 1;
  }
  return out;
}

void SetButton(ui::Control& button, const std::string& caption, char key) {
  button.SetCaption(caption);
  button.SetAccessKey(key);
}

}  // namespace dialogs
