/*
 * Fills three list boxes from the application's FileSystem and turns a pick or a double click into
 * a new drive or directory. Each refill empties the list first, then asks the disk, drops hidden
 * names, sorts and adds what is left; places alone go in unfiltered and in the order given. The
 * lists do not call one another: the drive and directory lists announce a change through
 * on_change, where an owner can read drive() or path() and pass it on. Without a FileSystem the
 * lists stay empty.
 */
#include "ui/file_lists.h"

#include <algorithm>
#include <cctype>

#include "ui/application.h"
#include "ui/form.h"

namespace ui {
namespace {

FileSystem* Disk(const Control& c) {
  return c.form().app().file_system();
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Names sort as a user reads them, capitals among small letters.
void SortNames(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = Lower(a), lb = Lower(b);
    // Names equal but for case fall back to byte order, so "README" always comes before "readme".
    return la != lb ? la < lb : a < b;
  });
}

bool Hidden(const std::string& name) {
  return !name.empty() && name.front() == '.';
}

// On a mismatch the last "*" takes one more character and matching resumes after it. With "a*bc"
// on "abbc", the star first takes nothing, "c" fails against the second "b", then the star takes
// the first "b" and the rest fits.
bool Glob(std::string_view name, std::string_view pattern) {
  // Iterative matching with one fall-back point for the last "*".
  std::size_t n = 0, p = 0, star = std::string_view::npos, from = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || std::tolower(static_cast<unsigned char>(pattern[p])) ==
                                  std::tolower(static_cast<unsigned char>(name[n])))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      from = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++from;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string ParentPath(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // "/home/user/" gives "/home", "/home" gives "/", and a bare "user" gives ".".
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Glob would insist on a dot for "*.*"; here it also takes names such as "Makefile".
  if (pattern == "*.*" || pattern == "*" || pattern.empty()) return true;
  return Glob(name, pattern);
}

// ---------------------------------------------------------------------------

DriveList::DriveList(Form& f, std::string name, int index, Rect r)
    : ListBox(f, std::move(name), index, r) {}

void DriveList::Refresh() {
  Clear();
  FileSystem* disk = Disk(*this);
  if (!disk) return;
  const std::string here = disk->CurrentDirectory();
  std::string best;
  for (const std::string& place : disk->Places()) {
    AddItem(place);
    // The added slash keeps "/home" from holding "/homework". "/" holds every absolute path, so
    // the longest match wins below.
    const bool holds = here == place || here.starts_with(JoinPath(place, ""));
    if (holds && place.size() > best.size()) best = place;
  }
  drive_.clear();
  if (!best.empty()) SetDrive(best);
}

// A place that is not in the list still becomes the drive and fires on_change, but the selection
// is left as it was.
void DriveList::SetDrive(const std::string& place) {
  const auto& all = items();
  const auto it = std::find(all.begin(), all.end(), place);
  if (it != all.end()) {
    SetListIndex(static_cast<int>(it - all.begin()));  // Picked() does the rest
    return;
  }
  drive_ = place;
  Touch();
  if (on_change) on_change();
}

void DriveList::Picked() {
  // Picking the current place again goes back to it.
  drive_ = List(list_index());
  if (on_change) on_change();
}

// ---------------------------------------------------------------------------

DirList::DirList(Form& f, std::string name, int index, Rect r)
    : ListBox(f, std::move(name), index, r) {}

void DirList::SetPath(const std::string& path) {
  Clear();
  path_ = path.empty() ? "/" : path;
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  status_.clear();
  if (FileSystem* disk = Disk(*this)) {
    DirectoryListing listing = disk->List(path_);
    status_ = listing.error;
    if (status_.empty()) {
      auto& dirs = listing.directories;
      std::erase_if(dirs, Hidden);
      SortNames(dirs);
      // Added after the filter, which would drop ".." as a hidden name, and ahead of the sorted
      // names.
      if (path_ != "/") AddItem("..");
      for (std::string& d : dirs) AddItem(std::move(d));
    }
  }
  // Fires after a failed read too, so a handler should look at status().
  if (on_change) on_change();
}

void DirList::DblClick() {
  if (list_index() >= 0) {
    const std::string& entry = List(list_index());
    // The new path is a complete string before SetPath empties the list the entry came from.
    SetPath(entry == ".." ? ParentPath(path_) : JoinPath(path_, entry));
  }
  ListBox::DblClick();
}

// ---------------------------------------------------------------------------

FileList::FileList(Form& f, std::string name, int index, Rect r)
    : ListBox(f, std::move(name), index, r) {}

void FileList::SetPath(const std::string& path) {
  path_ = path;
  Refresh();
}

void FileList::SetPattern(const std::string& pattern) {
  pattern_ = pattern;
  Refresh();
}

void FileList::Refresh() {
  Clear();
  status_.clear();
  FileSystem* disk = Disk(*this);
  // Until a path is set, a new pattern is only stored, and no error is reported.
  if (!disk || path_.empty()) return;
  DirectoryListing listing = disk->List(path_);
  status_ = listing.error;
  if (!status_.empty()) return;
  auto& files = listing.files;
  std::erase_if(files,
                [this](const std::string& f) { return Hidden(f) || !MatchesPattern(f, pattern_); });
  SortNames(files);
  for (std::string& f : files) AddItem(std::move(f));
}

}  // namespace ui
