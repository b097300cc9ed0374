// Opening the process's database with a file path in UTF-8 on every
// platform, for the C interface (corvant_open). InstanceDataManager::open
// keeps the system's narrow rule (the ANSI code page on Windows).
//
// Exported for corvant_basicdata; not part of the framework's C++ interface
// and not installed.
#ifndef CORVANT_FRAMEWORK_UTF8_OPEN_H
#define CORVANT_FRAMEWORK_UTF8_OPEN_H

#include <string>

#include "framework/ResultMsg.h"
#include "framework/export.h"

namespace CorvantSpace {
namespace internal {

// InstanceDataManager::instance()->open(target), where a file path is
// UTF-8 (on Windows converted to UTF-16 for the system instead of read in
// the ANSI code page; elsewhere paths are bytes anyway). A connection URI
// is unchanged. Messages name the path as given.
CORVANT_PERSISTENCE_API ResultMsg openWithUtf8Path(const std::string& target);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_UTF8_OPEN_H
