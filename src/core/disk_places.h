// The machine's file system as the drive, directory and file lists see it.
// The "drives" of a Linux machine are the places a user starts from: "/",
// the mount points of its real file systems and the user's home directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/file_lists.h"

namespace core {

// The mount points of a mount table in the format of /proc/self/mounts whose
// file systems hold files: kernel and memory file systems (proc, sysfs,
// devtmpfs, tmpfs, cgroup and the like) and anything mounted under /proc,
// /sys, /dev or /run are left out. In the table's order, without repeats.
std::vector<std::string> RealMountPoints(std::string_view mount_table);

class DiskFileSystem final : public ui::FileSystem {
 public:
  std::vector<std::string> Places() override;
  std::string CurrentDirectory() override;
  ui::DirectoryListing List(const std::string& path) override;
};

}  // namespace core
