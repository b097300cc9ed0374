// The framework's platform seam on POSIX systems (see file_system.h).
#include "framework/platform/file_system.h"

#include <sys/stat.h>
#if defined(__linux__)
#include <sys/vfs.h>
#endif

#include "framework/platform/file_system_rules.h"

namespace CorvantSpace {
namespace internal {

namespace {

// The folder part of `path`: "." for a bare name, "/" for a name in the root.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

FileSystemKind fileSystemOf(const std::string& path) {
#if defined(__linux__)
  struct statfs info;
  if (::statfs(path.c_str(), &info) != 0 && ::statfs(folderOf(path).c_str(), &info) != 0) {
    return FileSystemKind{};
  }
  return linuxFileSystemKind(static_cast<std::uint64_t>(info.f_type));
#else
  (void)folderOf;
  return FileSystemKind{};
#endif
}

}  // namespace internal
}  // namespace CorvantSpace
