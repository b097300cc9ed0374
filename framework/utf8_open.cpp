#include "framework/utf8_open.h"

#include "framework/InstanceDataManager.h"
#include "framework/platform/file_system.h"

namespace CorvantSpace {
namespace internal {

namespace platform {
thread_local bool t_pathsInUtf8 = false;
}  // namespace platform

namespace {

// Marks this thread's paths as UTF-8 while it lives, also when the open
// throws.
class PathsInUtf8 {
 public:
  PathsInUtf8() : m_before(platform::t_pathsInUtf8) { platform::t_pathsInUtf8 = true; }
  ~PathsInUtf8() { platform::t_pathsInUtf8 = m_before; }
  PathsInUtf8(const PathsInUtf8&) = delete;
  PathsInUtf8& operator=(const PathsInUtf8&) = delete;

 private:
  bool m_before;
};

}  // namespace

ResultMsg openWithUtf8Path(const std::string& target) {
  PathsInUtf8 utf8;
  return InstanceDataManager::instance()->open(target);
}

}  // namespace internal
}  // namespace CorvantSpace
