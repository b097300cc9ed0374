// The module loader on POSIX systems: dlopen.
#include <dlfcn.h>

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

std::string moduleFileName(const char* baseName) { return std::string("lib") + baseName + ".so"; }

void* loadModuleBesideFramework(const char* baseName, std::string& error) {
  const std::string folder = frameworkFolder();
  if (folder.empty()) {
    error = "cannot tell the folder of the persistence library, where " + moduleFileName(baseName) + " belongs";
    return nullptr;
  }
  const std::string path = folder + moduleFileName(baseName);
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

}  // namespace platform
}  // namespace internal
}  // namespace CorvantSpace
