// Loading a module (a shared library) of the persistence framework at run
// time: the seam to the operating system's loader, one file per system
// (posix.cpp: dlopen; windows.cpp: LoadLibraryExW).
//
// Internal to the persistence framework.
#ifndef CORVANT_FRAMEWORK_PLATFORM_SHARED_MODULE_H
#define CORVANT_FRAMEWORK_PLATFORM_SHARED_MODULE_H

#include <string>

namespace CorvantSpace {
namespace internal {
namespace platform {

// The file name of module `baseName` on this system:
// "libcorvant_store_postgres.so" or "corvant_store_postgres.dll".
std::string moduleFileName(const char* baseName);

// Loads module `baseName` from the folder that the persistence library
// itself was loaded from: on Windows that folder itself, on POSIX systems
// its subfolder CORVANT_MODULE_FOLDER ("corvant", set in
// framework/CMakeLists.txt), since the system's library folder is for the
// libraries that hosts link. Never from a search path, so that no other file
// of that name is picked up; with the libraries it needs found beside it
// or where the system keeps its libraries. The module stays loaded until
// the process ends. Null on failure, `error` then naming the file that is
// missing or cannot be loaded.
void* loadModuleBesideFramework(const char* baseName, std::string& error);

// The address of the exported symbol `name` of a loaded module, or null.
void* moduleSymbol(void* module, const char* name);

}  // namespace platform
}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_PLATFORM_SHARED_MODULE_H
