// The framework's platform seam on POSIX systems: the module loader
// (dlopen) and the kind of file system (statfs).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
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
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&frameworkFolder), &info) == 0 || !info.dli_fname) return std::string();
  const std::string file = info.dli_fname;
  const std::size_t slash = file.rfind('/');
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
  const std::string path = folder + CORVANT_MODULE_FOLDER "/" + moduleFileName(baseName);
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
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool folderIsWritable(const std::string& path) {
  return ::faccessat(AT_FDCWD, folderOf(path).c_str(), W_OK, AT_EACCESS) == 0;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

FileSystemKind fileSystemOf(const std::string& path) {
#if defined(__linux__)
  struct statfs info;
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
