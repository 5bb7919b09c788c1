// The drive, directory and file lists over a file system of the test's own,
// and the machine's places as the program finds them.
#include "ui/file_lists.h"

#include <gtest/gtest.h>

#include <map>

#include "core/disk_places.h"
#include "ui/application.h"
#include "ui/headless/driver.h"

namespace {

// Answers from the `dirs` map, so a test shapes the disk by filling it. A path with no entry there
// counts as unreadable and yields empty lists plus an error text, which is how the failure cases
// are produced.
class FakeDisk final : public ui::FileSystem {
 public:
  std::vector<std::string> places{"/", "/home/op"};
  std::string here = "/home/op/radio";
  std::map<std::string, ui::DirectoryListing> dirs;

  std::vector<std::string> Places() override { return places; }
  std::string CurrentDirectory() override { return here; }
  ui::DirectoryListing List(const std::string& path) override {
    const auto it = dirs.find(path);
    if (it == dirs.end()) return {{}, {}, "Cannot read " + path + ": Permission denied"};
    return it->second;
  }
};

// Chains the three lists: a drive change sets the directory list's path, and that list's change
// sets the file list's path. Handlers log before they pass the path on, so `log` holds the events
// in cascade order. They capture references to the controls themselves, which stay usable after
// the constructor returns.
class Chooser final : public ui::Form {
 public:
  explicit Chooser(ui::Application& app) : Form(app, "Chooser", "Chooser", {0, 0, 60, 20}) {
    auto& drive = Add<ui::DriveList>("Drive", {0, 0, 20, 3});
    auto& dir = Add<ui::DirList>("Dir", {0, 4, 20, 8});
    auto& file = Add<ui::FileList>("File", {22, 0, 20, 12});
    drive.on_change = [&] {
      log += "drive " + drive.drive() + ";";
      dir.SetPath(drive.drive());
    };
    dir.on_change = [&] {
      log += "dir " + dir.path() + ";";
      file.SetPath(dir.path());
    };
    file.on_click = [&] { log += "file " + file.file_name() + ";"; };
  }
  // The current directory is set after the drives are refreshed, so the form ends up there and not
  // at the top of a drive. Setting it also fills the file list through the directory list's change
  // handler.
  void Load() override {
    auto& dir = get<ui::DirList>("Dir");
    get<ui::DriveList>("Drive").Refresh();
    dir.SetPath(app().file_system()->CurrentDirectory());
  }
  std::string log;
};

class FileListsTest : public ::testing::Test {
 protected:
  // The driver runs on a fake clock: it reads `now_`, and waiting adds to it. The file system has
  // to be set before Show, because Load asks the application for it.
  FileListsTest()
      : driver_(
            ui_, [this] { return now_; }, [this](double ms) { now_ += ms; }) {
    // Names are out of order and include dot names so that sorting and hiding show in the results.
    // "secret" is listed under /home/op but gets no entry of its own, so opening it fails.
    disk_.dirs["/"] = {{"home", "etc", ".hidden"}, {"vmlinuz"}, ""};
    disk_.dirs["/home"] = {{"op"}, {}, ""};
    disk_.dirs["/home/op"] = {{"radio", "secret"}, {"notes.txt"}, ""};
    // Mixed case tells the sort orders apart: by plain byte value SKYDRIFT.TXT would come before
    // a.txt, while the test expects it last.
    disk_.dirs["/home/op/radio"] = {
        {"logs"}, {"b.TXT", "a.txt", ".profile", "Skydrift.cap", "SKYDRIFT.TXT"}, ""};
    disk_.dirs["/home/op/radio/logs"] = {{}, {}, ""};
    ui_.SetFileSystem(&disk_);
    ui_.Register("Chooser", [](ui::Application& a) { return std::make_unique<Chooser>(a); });
    ui_.Show("Chooser");
  }
  Chooser& form() { return ui_.form_as<Chooser>("Chooser"); }
  ui::DirList& dir() { return form().get<ui::DirList>("Dir"); }
  ui::FileList& file() { return form().get<ui::FileList>("File"); }
  ui::DriveList& drive() { return form().get<ui::DriveList>("Drive"); }

  // Declared before `ui_`, which is given a pointer to it, so the disk is destroyed after the
  // application.
  FakeDisk disk_;
  double now_ = 0;
  ui::Application ui_;
  ui::headless::Driver driver_;
};

TEST_F(FileListsTest, StartsWhereTheProgramRunsWithParentSubdirectoriesAndVisibleFiles) {
  EXPECT_EQ(drive().items(), (std::vector<std::string>{"/", "/home/op"}));
  EXPECT_EQ(drive().drive(), "/home/op");  // the longest place holding the current directory
  EXPECT_EQ(dir().path(), "/home/op/radio");
  EXPECT_EQ(dir().items(), (std::vector<std::string>{"..", "logs"}));
  EXPECT_EQ(file().items(),
            (std::vector<std::string>{"a.txt", "b.TXT", "Skydrift.cap", "SKYDRIFT.TXT"}));
  EXPECT_EQ(file().file_name(), "");
}

TEST_F(FileListsTest, DoubleClickOpensADirectoryAndTheParentAndAClickPicksAFile) {
  form().log.clear();
  ASSERT_TRUE(driver_.Select("Chooser", "Dir", 0));  // ".." selected only
  EXPECT_EQ(dir().path(), "/home/op/radio");
  ASSERT_TRUE(driver_.DblClick("Chooser", "Dir"));
  EXPECT_EQ(dir().path(), "/home/op");
  EXPECT_EQ(dir().items(), (std::vector<std::string>{"..", "radio", "secret"}));
  ASSERT_TRUE(driver_.Select("Chooser", "File", 0));
  EXPECT_EQ(file().file_name(), "notes.txt");
  EXPECT_EQ(form().log, "dir /home/op;file notes.txt;");
}

TEST_F(FileListsTest, PickingADriveShowsItsRootWithoutParent) {
  form().log.clear();
  ASSERT_TRUE(driver_.Select("Chooser", "Drive", 0));
  EXPECT_EQ(form().log, "drive /;dir /;");
  EXPECT_EQ(dir().items(), (std::vector<std::string>{"etc", "home"}));
  EXPECT_EQ(file().items(), (std::vector<std::string>{"vmlinuz"}));
  // The same drive again goes back to its top.
  ASSERT_TRUE(driver_.Select("Chooser", "Dir", 0));
  // The root has no "..", so entry 0 is "etc". The fake disk has no listing for it, yet its change
  // event still fires and is logged.
  ASSERT_TRUE(driver_.DblClick("Chooser", "Dir"));
  ASSERT_TRUE(driver_.Select("Chooser", "Drive", 0));
  EXPECT_EQ(form().log, "drive /;dir /;dir /etc;drive /;dir /;");
}

TEST_F(FileListsTest, AnUnreadableDirectoryShowsEmptyListsAndWhy) {
  ASSERT_TRUE(driver_.Select("Chooser", "Dir", 0));
  ASSERT_TRUE(driver_.DblClick("Chooser", "Dir"));
  ASSERT_TRUE(driver_.Select("Chooser", "Dir", 2));  // "secret": not in the fake disk
  ASSERT_TRUE(driver_.DblClick("Chooser", "Dir"));
  EXPECT_EQ(dir().path(), "/home/op/secret");
  EXPECT_EQ(dir().list_count(), 0);
  EXPECT_EQ(file().list_count(), 0);
  EXPECT_EQ(dir().status(), "Cannot read /home/op/secret: Permission denied");
  EXPECT_EQ(file().status(), dir().status());
  // The way back is the drive list.
  ASSERT_TRUE(driver_.Select("Chooser", "Drive", 0));
  EXPECT_EQ(dir().status(), "");
}

TEST_F(FileListsTest, PatternsMatchWithoutRegardToCase) {
  file().SetPattern("*.txt");
  EXPECT_EQ(file().items(), (std::vector<std::string>{"a.txt", "b.TXT", "SKYDRIFT.TXT"}));
  // `?` stands for exactly one character, so a.txt and b.TXT fit but SKYDRIFT.TXT, with eight
  // before the dot, does not.
  file().SetPattern("?.t*");
  EXPECT_EQ(file().items(), (std::vector<std::string>{"a.txt", "b.TXT"}));
  file().SetPattern("*.cap");
  EXPECT_EQ(file().items(), (std::vector<std::string>{"Skydrift.cap"}));
}

TEST(PathTest, JoinAndParentKeepOneSeparator) {
  struct Case {
    const char* dir;
    const char* name;
    const char* joined;
  };
  for (const Case& c : {Case{"/", "a.txt", "/a.txt"}, Case{"/home/op", "a", "/home/op/a"},
                        Case{"/home/op/", "a", "/home/op/a"}})
    EXPECT_EQ(ui::JoinPath(c.dir, c.name), c.joined) << c.dir;
  EXPECT_EQ(ui::ParentPath("/home/op"), "/home");
  EXPECT_EQ(ui::ParentPath("/home"), "/");
  EXPECT_EQ(ui::ParentPath("/"), "/");
}

TEST(DiskPlacesTest, OnlyMountPointsOfRealFileSystemsAreDrives) {
  // Fields start with device, mount point and type. `\\040` in this literal is the text `\040`,
  // the table's octal escape for a space, which must come back decoded. The expected list keeps
  // table order, names /home once despite its two lines, and leaves out /run/snap, a second mount
  // of /dev/sda1.
  const char* table =
      "proc /proc proc rw 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "devtmpfs /dev devtmpfs rw 0 0\n"
      "/dev/sda1 / ext4 rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
      "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
      "/dev/sda3 /home ext4 rw 0 0\n"
      "server:/export /mnt/nfs nfs4 rw 0 0\n"
      "/dev/sda1 /run/snap ext4 rw 0 0\n"
      "/dev/sda3 /home ext4 rw 0 0\n"
      "garbage\n";
  EXPECT_EQ(core::RealMountPoints(table),
            (std::vector<std::string>{"/", "/media/usb stick", "/home", "/mnt/nfs"}));
}

// Runs against the real machine, so it pins only what does not depend on its disks; the reason
// after the colon is left open.
TEST(DiskPlacesTest, TheMachineOffersTheRootFirstAndAMissingDirectoryHasAStatus) {
  core::DiskFileSystem disk;
  const auto places = disk.Places();
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(places.front(), "/");
  for (const auto& p : places) EXPECT_FALSE(p.starts_with("/proc") || p.starts_with("/sys")) << p;
  const auto listing = disk.List("/no/such/place");
  EXPECT_TRUE(listing.files.empty());
  EXPECT_TRUE(listing.error.starts_with("Cannot read /no/such/place: ")) << listing.error;
}

}  // namespace
