/*
 * Gives a notice about a project file's file system at most once for as long as a per-user text
 * file holds that project file's path, one path to a line. The path is made absolute and resolved
 * first, so different spellings of it share one key. Lookup, notice and append follow in that
 * order.
 */
#include "tools/basicdata/shared_file_notice.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tools/basicdata/file_names.h"
#include "tools/basicdata/tool_output.h"

namespace CorvantSpace {
namespace tool {
namespace {

namespace fs = std::filesystem;

// The file that remembers which project files were named; empty when the
// user has no cache folder.
fs::path memoryFile() {
  // A variable that is set but empty counts as unset, so the next one is tried.
  fs::path base;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache != '\0') {
    base = cache;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = fs::path(home) / ".cache";
  } else if (const char* local = std::getenv("LOCALAPPDATA"); local != nullptr && *local != '\0') {
    base = local;
  } else {
    return fs::path();
  }
  return base / "corvant" / "basicdata-shared-files";
}

// A memory file that is missing or unreadable yields no lines, which counts as not remembered.
bool remembered(const fs::path& memory, const std::string& key) {
  std::ifstream in(memory, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line == key) return true;
  }
  return false;
}

// Failures are ignored here: the error_code overload does not throw for a file system error, and a
// key that was not written only means the notice comes again.
void remember(const fs::path& memory, const std::string& key) {
  std::error_code ec;
  fs::create_directories(memory.parent_path(), ec);
  std::ofstream out(memory, std::ios::binary | std::ios::app);
  out << key << '\n';
}

}  // namespace

void noteSharedFileSystem(const std::string& path, const std::string& fileSystem) {
  if (fileSystem.empty()) return;
  std::error_code ec;
  fs::path absolute = fs::weakly_canonical(fs::absolute(fileNamed(path), ec), ec);
  // When resolving fails, the unresolved name is the key.
  if (ec) absolute = fileNamed(path);
  const std::string key = absolute.u8string();
  const fs::path memory = memoryFile();
  if (!memory.empty() && remembered(memory, key)) return;
  note(path + " is on a " + fileSystem +
       " file system. basicdata uses it with a rollback journal, which is safe for programs on this "
       "computer; a project that several computers share belongs on a database server (--db "
       "postgresql://..., see docs/team-database.md). This is said once for this file.");
  if (!memory.empty()) remember(memory, key);
}

}  // namespace tool
}  // namespace CorvantSpace
