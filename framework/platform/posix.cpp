// The framework's platform seam on POSIX systems: the module loader
// (dlopen) and the kind of file system (statfs).
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cstring>
#if defined(__linux__)
#include <sys/vfs.h>
#endif

#include "framework/platform/file_system.h"
#include "framework/platform/file_system_rules.h"
#include "framework/platform/shared_module.h"

namespace CorvantSpace {
namespace internal {
namespace platform {

namespace {

// The folder of the file this function is in (the persistence library),
// with its trailing '/'; "" when the loader cannot tell.
std::string frameworkFolder() {
  // The loader looks up which loaded file holds this function's own address, so the answer follows
  // the library wherever it was installed.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&frameworkFolder), &info) == 0 || !info.dli_fname) return std::string();
  const std::string file = info.dli_fname;
  const std::size_t slash = file.rfind('/');
  // "/opt/app/libx.so" has its last '/' at index 8, so nine characters are kept: "/opt/app/". A
  // name without '/' gives "", which loadModuleBesideFramework reports as a failure.
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

}  // namespace

std::string utf8FileName(const std::string& path) { return path; }

std::string moduleFileName(const char* baseName) { return std::string("lib") + baseName + ".so"; }

void* loadModuleBesideFramework(const char* baseName, std::string& error) {
  const std::string folder = frameworkFolder();
  if (folder.empty()) {
    error = "cannot tell the folder of the persistence library, where " + moduleFileName(baseName) + " belongs";
    return nullptr;
  }
  // CORVANT_MODULE_FOLDER must be a string literal, since it is joined to "/" by the preprocessed
  // text. The '/' in the path makes dlopen take this very file instead of searching for the name.
  const std::string path = folder + CORVANT_MODULE_FOLDER "/" + moduleFileName(baseName);
  // RTLD_NOW makes an unresolved function fail here, not at its first call later; RTLD_LOCAL keeps
  // the module's symbols out of the lookups of libraries loaded afterwards.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    // dlerror names the file that is missing: the module, or a library it
    // needs (libpq.so.5, ...).
    const char* reason = dlerror();
    error = reason ? reason : "cannot load " + path;
  }
  return module;
}

void* moduleSymbol(void* module, const char* name) { return dlsym(module, name); }

bool fileSizeOf(const std::string& path, std::uint64_t& size) {
  struct stat info;
  // stat follows links, so a link to a regular file counts. On failure `size` keeps its old value.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool folderIsWritable(const std::string& path) {
  // `path` names the file, so its folder is what gets checked. AT_EACCESS asks for the effective
  // user, as opening a file does; plain access() would ask for the real one.
  return ::faccessat(AT_FDCWD, folderOf(path).c_str(), W_OK, AT_EACCESS) == 0;
}

std::string writeRefusal(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return std::string();
  // Kept at once, before another call can change errno.
  const int error = errno;
  if (error == EACCES || error == EPERM) return "this user may not write it";
  if (error == EROFS) return "the medium is read-only";
  return std::strerror(error);
}

FileKindAnswer fileKindOf(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    // ENOENT alone does not tell a missing file from a missing folder, so the folder is looked at
    // too. For "data/app.db", no "data" gives kNoFolder, while an existing "data" gives kMissing.
    if (error == ENOENT) {
      struct stat folder;
      const std::string where = folderOf(path);
      if (::stat(where.c_str(), &folder) != 0) {
        return FileKindAnswer{FileKind::kNoFolder, errno == ENOENT ? "no such folder" : std::strerror(errno)};
      }
      if (!S_ISDIR(folder.st_mode)) return FileKindAnswer{FileKind::kNoFolder, "its folder is not a folder"};
      return FileKindAnswer{FileKind::kMissing, std::string()};
    }
    if (error == ENOTDIR) return FileKindAnswer{FileKind::kNoFolder, "a part of its folder is not a folder"};
    if (error == EACCES) return FileKindAnswer{FileKind::kUnknown, "permission denied"};
    return FileKindAnswer{FileKind::kUnknown, std::strerror(error)};
  }
  if (S_ISREG(info.st_mode)) return FileKindAnswer{FileKind::kRegular, std::string()};
  if (S_ISDIR(info.st_mode)) return FileKindAnswer{FileKind::kDirectory, "is a directory"};
  if (S_ISFIFO(info.st_mode)) return FileKindAnswer{FileKind::kOther, "is a FIFO"};
  if (S_ISCHR(info.st_mode)) return FileKindAnswer{FileKind::kOther, "is a character device"};
  if (S_ISBLK(info.st_mode)) return FileKindAnswer{FileKind::kOther, "is a block device"};
  if (S_ISSOCK(info.st_mode)) return FileKindAnswer{FileKind::kOther, "is a socket"};
  return FileKindAnswer{FileKind::kOther, "is not a regular file"};
}

bool readFileBytes(const std::string& path, std::uint64_t offset, std::size_t size, std::string& bytes) {
  bytes.clear();
  // The kind is checked only after opening, so the open itself must be harmless: O_NONBLOCK keeps
  // a FIFO without a writer from blocking it, and O_NOCTTY keeps a terminal from becoming the
  // controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info;
  // Asked of the descriptor, not the path, so the file checked is the file read even if the path
  // is replaced meanwhile.
  bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (read) {
    bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
      // pread may give less than asked, hence the loop. With size 100 and 60 bytes left in the
      // file, it gives 60, then 0: `bytes` ends with 60 and the result is still true, so callers
      // must check its length.
      const ssize_t n = ::pread(fd, &bytes[done], size - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) read = false;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
  }
  ::close(fd);
  return read;
}

// "a/b.db" gives "a", "/b.db" gives "/", and "b.db" gives "." for the current folder.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

FileSystemKind fileSystemOf(const std::string& path) {
#if defined(__linux__)
  struct statfs info;
  // A file not created yet has no file system of its own to ask, so its folder answers for it.
  if (::statfs(path.c_str(), &info) != 0 && ::statfs(folderOf(path).c_str(), &info) != 0) {
    return FileSystemKind{};
  }
  return linuxFileSystemKind(static_cast<std::uint64_t>(info.f_type));
#else
  return FileSystemKind{};
#endif
}

}  // namespace platform
}  // namespace internal
}  // namespace CorvantSpace
