/*
 * Answers the file dialogs' questions from the live system at each call and keeps no state between
 * calls. Places passes the kernel's mount table through RealMountPoints, which filters the text by
 * type and path without touching the disk, and then keeps the points that are directories. File
 * system errors are taken as codes and become a skipped entry, a fallback or a message.
 */
#include "core/disk_places.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace core {
namespace fs = std::filesystem;
namespace {

// File systems that hold no user files.
const std::set<std::string, std::less<>> kPseudo = {
    "autofs",     "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
    "debugfs",    "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
    "mqueue",     "nsfs",        "proc",     "pstore",   "ramfs",   "rpc_pipefs",
    "securityfs", "selinuxfs",   "sysfs",    "tmpfs",    "tracefs", "fuse.gvfsd-fuse",
    "fuse.portal"};

bool UnderSystemTree(std::string_view point) {
  // The slash after the prefix keeps "/device" from counting as under "/dev". Equality is tested
  // first, so the index stays inside the string.
  for (std::string_view top : {"/proc", "/sys", "/dev", "/run"})
    if (point == top || (point.starts_with(top) && point[top.size()] == '/')) return true;
  return false;
}

// The table writes blanks and a few other bytes as "\ooo".
std::string Unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Three octal digits must follow: "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. Any other
    // backslash is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::all_of(field.begin() + static_cast<long>(i) + 1,
                    field.begin() + static_cast<long>(i) + 4,
                    [](char c) { return c >= '0' && c <= '7'; })) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// An absolute HOME wins over the password database. When neither gives a directory the result is
// empty, which Places skips.
std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

}  // namespace

std::vector<std::string> RealMountPoints(std::string_view mount_table) {
  std::vector<std::string> points;
  std::istringstream in{std::string(mount_table)};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    if (!(fields >> device >> point >> type)) continue;
    // Decoded after the split, since a blank inside the name would otherwise cut the field in two.
    point = Unescape(point);
    if (point.empty() || point.front() != '/' || kPseudo.count(type) || UnderSystemTree(point))
      continue;
    if (std::find(points.begin(), points.end(), point) == points.end()) points.push_back(point);
  }
  return points;
}

std::vector<std::string> DiskFileSystem::Places() {
  // The root is entered first, so the list has a place even when the mount table cannot be read.
  std::vector<std::string> places{"/"};
  auto add = [&places](const std::string& p) {
    std::error_code ec;
    if (p.empty() || !fs::is_directory(p, ec)) return;  // a file mounted on its own, say
    if (std::find(places.begin(), places.end(), p) == places.end()) places.push_back(p);
  };
  std::ifstream mounts("/proc/self/mounts");
  std::ostringstream table;
  table << mounts.rdbuf();
  for (const std::string& p : RealMountPoints(table.str())) add(p);
  add(HomeDirectory());
  return places;
}

std::string DiskFileSystem::CurrentDirectory() {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  // The lookup fails when the current directory has been deleted, for instance; the lists then
  // start at the root.
  return ec ? "/" : here.string();
}

ui::DirectoryListing DiskFileSystem::List(const std::string& path) {
  ui::DirectoryListing listing;
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    // A separate code for the entry's kind: one unreadable entry is left out without ending the
    // loop. Links are followed, so a link to a directory is listed as one; devices and sockets
    // appear in neither list.
    std::error_code kind_ec;
    const std::string name = it->path().filename().string();
    if (it->is_directory(kind_ec))
      listing.directories.push_back(name);
    else if (it->is_regular_file(kind_ec))
      listing.files.push_back(name);
  }
  if (ec) {
    // A listing that broke off halfway is dropped, so an error never comes with partial names.
    listing = {};
    listing.error = "Cannot read " + path + ": " + ec.message();
  }
  return listing;
}

}  // namespace core
