// The rules that tell a shared (network or FUSE) file system from a local
// disk: the Linux magic numbers, and the Windows path forms and drive types,
// run here with a drive-type table in place of GetDriveType.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/platform/file_system_rules.h"

namespace {

using CorvantSpace::internal::platform::FileSystemKind;
using CorvantSpace::internal::platform::kWindowsDriveRemote;
using CorvantSpace::internal::platform::linuxFileSystemKind;
using CorvantSpace::internal::platform::windowsFileSystemKind;

TEST(FileSystemRules, LinuxMagicNumbers) {
  const struct {
    std::uint64_t magic;
    bool shared;
    const char* name;
  } cases[] = {
      {0x6969, true, "NFS"},          {0xFF534D42, true, "SMB"},  {0xFE534D42, true, "SMB"},
      {0x517B, true, "SMB"},          {0x65735546, true, "FUSE"}, {0x01021997, true, "9P"},
      {0x00C36400, true, "Ceph"},     {0x5346414F, true, "AFS"},
      {0xEF53, false, ""},            // ext2/3/4
      {0x58465342, false, ""},        // XFS
      {0x9123683E, false, ""},        // Btrfs
      {0x01021994, false, ""},        // tmpfs
      {0x794C7630, false, ""},        // overlayfs
      {0xFFFFFFFF00006969ULL, true, "NFS"},  // f_type as a sign-extended 32-bit value
  };
  for (const auto& c : cases) {
    const FileSystemKind kind = linuxFileSystemKind(c.magic);
    EXPECT_EQ(kind.shared, c.shared) << std::hex << c.magic;
    EXPECT_EQ(kind.name, c.name) << std::hex << c.magic;
  }
}

TEST(FileSystemRules, WindowsPathsAndDriveTypes) {
  // C: a fixed disk (3), N: a mapped network drive (4), R: removable (2).
  const std::map<std::string, unsigned> drives = {{"C:\\", 3}, {"N:\\", kWindowsDriveRemote}, {"R:\\", 2},
                                                  {"c:\\", 3}, {"n:\\", kWindowsDriveRemote}};
  std::string asked;
  auto driveType = [&](const std::string& root) {
    asked = root;
    auto found = drives.find(root);
    return found == drives.end() ? 1u : found->second;  // 1: DRIVE_NO_ROOT_DIR
  };
  const struct {
    const char* path;
    bool shared;
    const char* name;
  } cases[] = {
      {"C:\\ships\\ship.db", false, ""},
      {"c:/ships/ship.db", false, ""},
      {"N:\\projects\\ship.db", true, "network drive"},
      {"n:/ship.db", true, "network drive"},
      {"R:\\ship.db", false, ""},
      {"\\\\server\\share\\ship.db", true, "network share"},
      {"//server/share/ship.db", true, "network share"},
      {"\\\\?\\UNC\\server\\share\\ship.db", true, "network share"},
      {"\\\\?\\C:\\ships\\ship.db", false, ""},
      {"\\\\?\\N:\\ship.db", true, "network drive"},
      {"\\\\.\\N:\\ship.db", true, "network drive"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    const FileSystemKind kind = windowsFileSystemKind(c.path, driveType);
    EXPECT_EQ(kind.shared, c.shared) << c.path;
    EXPECT_EQ(kind.name, c.name) << c.path;
  }
  asked.clear();
  windowsFileSystemKind("\\\\?\\N:\\ship.db", driveType);
  EXPECT_EQ(asked, "N:\\") << "the drive's root is what GetDriveType is asked about";
}

}  // namespace
