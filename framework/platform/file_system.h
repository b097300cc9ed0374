// The seam between the framework and the operating system: what kind of file
// system holds a database file.
//
// posix.cpp implements it with statfs (Linux), windows.cpp with the path's
// form and GetDriveType; exactly one of them is built. The rules that turn
// what the system says into an answer are in file_system_rules.h, portable,
// so that tests run the Windows rules on any system.
#ifndef CORVANT_FRAMEWORK_PLATFORM_FILE_SYSTEM_H
#define CORVANT_FRAMEWORK_PLATFORM_FILE_SYSTEM_H

#include <cstdint>
#include <string>

namespace CorvantSpace {
namespace internal {
namespace platform {

// Where a file lives. `shared` is set for a network or FUSE file system,
// where another computer may use the same file, and `name` then says which
// ("NFS", "SMB", "FUSE", "9P", "network drive", "network share", ...);
// a local disk, or one that cannot be examined, gives {false, ""}.
struct FileSystemKind {
  bool shared = false;
  std::string name;
};

// The name of the file that a host's narrow `path` names, in UTF-8, the form
// that SQLite and the calls below take. Windows: a narrow path is in the
// ANSI code page, as fopen and CreateFileA take it, so it is converted
// (MultiByteToWideChar with CP_ACP, then to UTF-8); under a program whose
// ANSI code page is UTF-8 that changes nothing. Elsewhere a path is bytes,
// and stays as it is.
//
// While t_pathsInUtf8 is set on the calling thread (internal::openWithUtf8Path,
// for the C interface), a path is UTF-8 already and stays as it is.
std::string utf8FileName(const std::string& path);
extern thread_local bool t_pathsInUtf8;

// The file system of the file at `path` (UTF-8), or of the folder it would be
// made in when it does not exist yet.
FileSystemKind fileSystemOf(const std::string& path);

// The size in bytes of the file at `path` (UTF-8); false when there is no
// such file or it cannot be examined.
[[nodiscard]] bool fileSizeOf(const std::string& path, std::uint64_t& size);

// Whether this process may make files in the folder of `path` (false on a
// read-only file system or without write permission). POSIX: faccessat
// with the effective ids. Windows does not tell from a folder's attributes
// (its read-only attribute does not stop files being made), so there the
// answer is true and a write that fails says why itself.
bool folderIsWritable(const std::string& path);

// Why this process may not write the file or folder at `path` (UTF-8), in
// words: "" when it may (or cannot tell: Windows); "this user may not write
// it" (EACCES, EPERM); "the medium is read-only" (EROFS); the system's
// words for any other reason.
std::string writeRefusal(const std::string& path);

// What is at `path` (UTF-8), following symbolic links.
enum class FileKind {
  kMissing,    // nothing, in a folder that is there
  kNoFolder,   // nothing, and no folder that can hold it: `reason` says what is wrong with the folder
  kRegular,    // a file
  kDirectory,  // a folder
  kOther,      // a FIFO, a device, a socket: `reason` names it
  kUnknown,    // cannot be examined: `reason` says why
};
struct FileKindAnswer {
  FileKind kind = FileKind::kUnknown;
  std::string reason;
};
FileKindAnswer fileKindOf(const std::string& path);

// Reads up to `size` bytes of the regular file at `path` (UTF-8) from
// `offset` into `bytes` (fewer at its end); false when it cannot be opened
// or read. Opens without blocking and reads nothing but a regular file.
[[nodiscard]] bool readFileBytes(const std::string& path, std::uint64_t offset, std::size_t size, std::string& bytes);

// The folder part of `path`: "." for a bare name, the root for a name in
// the root. POSIX: up to the last '/'; Windows: the last '\\' or '/', a
// drive's root kept whole ("C:\\").
std::string folderOf(const std::string& path);

}  // namespace platform
}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_PLATFORM_FILE_SYSTEM_H
