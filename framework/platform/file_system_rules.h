// The rules behind fileSystemOf (file_system.h), free of system calls: the
// Linux file-system magic numbers that mean a network or FUSE file system,
// and the Windows path forms and drive types that mean a remote one.
#ifndef CORVANT_FRAMEWORK_PLATFORM_FILE_SYSTEM_RULES_H
#define CORVANT_FRAMEWORK_PLATFORM_FILE_SYSTEM_RULES_H

#include <cstdint>
#include <string>

#include "framework/platform/file_system.h"

namespace CorvantSpace {
namespace internal {
namespace platform {

// The statfs f_type of a shared file system, by name; {false, ""} for any
// other (a local disk, tmpfs, overlay, ...).
inline FileSystemKind linuxFileSystemKind(std::uint64_t magic) {
  struct Known {
    std::uint32_t magic;
    const char* name;
  };
  static const Known kShared[] = {
      {0x6969, "NFS"},           {0x517B, "SMB"},      {0xFF534D42, "SMB"},   {0xFE534D42, "SMB"},
      {0x65735546, "FUSE"},      {0x01021997, "9P"},   {0x73757245, "Coda"},  {0x5346414F, "AFS"},
      {0x6B414653, "AFS"},       {0x00C36400, "Ceph"}, {0x564C, "NCP"},       {0x7461636F, "OCFS2"},
      {0x01161970, "GFS2"},      {0x0BD00BD0, "Lustre"}, {0x20030528, "OrangeFS"}, {0x47504653, "GPFS"},
      {0x786F4256, "vboxsf"},
  };
  const std::uint32_t value = static_cast<std::uint32_t>(magic);
  for (const Known& known : kShared) {
    if (known.magic == value) return FileSystemKind{true, known.name};
  }
  return FileSystemKind{};
}

// Windows drive types, as GetDriveType gives them.
constexpr unsigned kWindowsDriveRemote = 4;  // DRIVE_REMOTE

// The kind of the Windows path `fullPath` (absolute, as GetFullPathName gives
// it; '\\' or '/' as separators): a UNC path (\\server\share\..., also in
// the \\?\UNC\ form) is a network share; a path on a drive letter is on a
// network drive when `driveType` of its root ("C:\\") says DRIVE_REMOTE.
template <typename DriveType>
FileSystemKind windowsFileSystemKind(const std::string& fullPath, DriveType driveType) {
  auto separator = [&](std::size_t i) { return i < fullPath.size() && (fullPath[i] == '\\' || fullPath[i] == '/'); };
  auto letter = [&](std::size_t i) {
    return i < fullPath.size() && ((fullPath[i] >= 'A' && fullPath[i] <= 'Z') || (fullPath[i] >= 'a' && fullPath[i] <= 'z'));
  };
  std::size_t at = 0;
  if (separator(0) && separator(1)) {
    // \\?\ and \\.\ name a device or a long path; anything else is a server.
    if (fullPath.size() > 3 && (fullPath[2] == '?' || fullPath[2] == '.') && separator(3)) {
      at = 4;
      if (fullPath.compare(at, 3, "UNC") == 0 || fullPath.compare(at, 3, "unc") == 0) {
        if (separator(at + 3)) return FileSystemKind{true, "network share"};
      }
    } else {
      return FileSystemKind{true, "network share"};
    }
  }
  if (letter(at) && at + 1 < fullPath.size() && fullPath[at + 1] == ':') {
    std::string root = fullPath.substr(at, 2) + "\\";
    if (driveType(root) == kWindowsDriveRemote) return FileSystemKind{true, "network drive"};
  }
  return FileSystemKind{};
}

}  // namespace platform
}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_PLATFORM_FILE_SYSTEM_RULES_H
