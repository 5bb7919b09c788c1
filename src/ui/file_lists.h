// The drive, directory and file lists: list boxes that show the places to
// start from, the directories of a place and the files of a directory. They
// ask the application's FileSystem for what is on disk, so the model itself
// never opens a directory and a test can give it any tree it likes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls.h"

namespace ui {

// What one directory holds, by name, in no particular order.
struct DirectoryListing {
  std::vector<std::string> directories;  // without "." and ".."
  std::vector<std::string> files;        // regular files only
  std::string error;                     // why it could not be read; empty when it could
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The places a user starts from (the drives): absolute paths.
  virtual std::vector<std::string> Places() = 0;
  virtual std::string CurrentDirectory() = 0;
  virtual DirectoryListing List(const std::string& path) = 0;
};

// A directory path and a name with one "/" between them: a root or any path
// already ending in "/" gets no second one.
std::string JoinPath(std::string_view dir, std::string_view name);
// The directory above `path` ("/" stays "/").
std::string ParentPath(std::string_view path);
// A file name against a pattern of "*" and "?", without regard to case;
// "*.*" and "*" take every name.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The drive list: the places, one of them current. Picking an entry, from
// code or by the user, makes it the current drive and fires on_change (also
// for the current one, so a user goes back to the top of a place).
class DriveList final : public ListBox {
 public:
  DriveList(Form& f, std::string name, int index, Rect r);
  // Reads the places again; the current drive becomes the one that holds the
  // current directory.
  void Refresh();
  const std::string& drive() const { return drive_; }
  void SetDrive(const std::string& place);
  std::function<void()> on_change;

 protected:
  void Picked() override;

 private:
  std::string drive_;
};

// The directory list: ".." (except at a root) and the subdirectories of the
// current path, hidden ones aside. A click selects an entry; a double click
// or Enter opens it. Every new path fires on_change. A directory that cannot
// be read leaves the list empty and says why in status().
class DirList final : public ListBox {
 public:
  DirList(Form& f, std::string name, int index, Rect r);
  const std::string& path() const { return path_; }
  void SetPath(const std::string& path);
  const std::string& status() const { return status_; }
  std::function<void()> on_change;

  void DblClick() override;
  bool HasDblClick() const override { return true; }  // it opens the directory

 private:
  std::string path_;
  std::string status_;
};

// The file list: the regular files of `path` matching `pattern`, hidden ones
// aside, sorted by name without regard to case. Picking one makes it file_name() and fires
// on_click.
class FileList final : public ListBox {
 public:
  FileList(Form& f, std::string name, int index, Rect r);
  const std::string& path() const { return path_; }
  void SetPath(const std::string& path);
  const std::string& pattern() const { return pattern_; }
  void SetPattern(const std::string& pattern);
  // The selected file's name, empty when none is selected.
  std::string file_name() const { return list_index() >= 0 ? List(list_index()) : std::string(); }
  const std::string& status() const { return status_; }
  void Refresh();

 private:
  std::string path_;
  std::string pattern_ = "*.*";
  std::string status_;
};

}  // namespace ui
