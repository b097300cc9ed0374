#include "tools/basicdata/Project.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "framework/InstanceDataManager.h"
#include "framework/ResultMsg.h"
#include "tools/basicdata/file_names.h"
#include "tools/basicdata/tool_output.h"

namespace CorvantSpace {
namespace tool {
namespace {

namespace fs = std::filesystem;

// Whether a read should look into the file at all: a missing file, or an
// empty one (which SQLite takes as an empty database), holds no basic data,
// and opening it would create or change it.
bool mayHoldData(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(fileNamed(path), ec);
  if (status.type() == fs::file_type::not_found) return false;
  if (ec) return true;  // cannot look (a folder without access): the framework reports it
  if (fs::is_regular_file(status)) {
    const auto size = fs::file_size(fileNamed(path), ec);
    if (!ec && size == 0) return false;
  }
  return true;  // let the framework report anything else (a folder, say)
}

// The process's database, closed again when this goes out of scope.
class OpenDatabase {
 public:
  ResultMsg open(const std::string& path) {
    ResultMsg result = InstanceDataManager::instance()->open(path);
    m_open = result.ok();
    return result;
  }
  ~OpenDatabase() {
    if (m_open) InstanceDataManager::instance()->close();
  }

 private:
  bool m_open = false;
};

// Reads the stored record into project.stored (null when nothing is stored).
ResultMsg loadStored(Project& project) {
  BasicDataDAO* found = nullptr;
  ResultMsg result = BasicDataDAO::FindAll(found);
  project.stored.reset(result.ok() ? found : nullptr);
  if (!result.ok()) delete found;
  return result;
}

// The database the user means: --db, else $BASICDATA_DB, else the default.
// Answers kExitOk or, after saying why, kExitBadInput.
int resolvePath(const Invocation& invocation, std::string& path) {
  path = kDefaultDatabase;
  if (invocation.databaseGiven) {
    if (invocation.database.empty()) return fail(kExitBadInput, "--db needs a file name");
    path = invocation.database;
  } else if (const char* fromEnvironment = std::getenv("BASICDATA_DB");
             fromEnvironment != nullptr && *fromEnvironment != '\0') {
    path = fromEnvironment;
  }
  return kExitOk;
}

}  // namespace

int runCommand(const Command& command, Invocation& invocation) {
  Project project;
  if ((command.needs & kNeedsDatabase) == 0) {
    if (command.check != nullptr) {
      if (const int status = command.check(invocation, project); status != kExitOk) return status;
    }
    return command.run(invocation, project);
  }

  if (const int status = resolvePath(invocation, project.path); status != kExitOk) return status;
  if (command.check != nullptr) {
    if (const int status = command.check(invocation, project); status != kExitOk) return status;
  }
  if ((command.needs & kCreatesDatabase) == 0 && !mayHoldData(project.path)) {
    return command.run(invocation, project);  // nothing stored, and nothing to create
  }

  OpenDatabase database;
  const ResultMsg opened = database.open(project.path);
  if (!opened.ok()) return fail(kExitFailure, opened.msg);

  if ((command.needs & kWrites) == 0) {
    const ResultMsg loaded = loadStored(project);
    if (!loaded.ok()) return fail(kExitFailure, loaded.msg);
    return command.run(invocation, project);
  }

  // The load and the command's writes in one transaction: no other writer
  // comes between them, and a failed command leaves nothing behind.
  int status = kExitOk;
  bool reported = false;
  const ResultMsg result = InstanceDataManager::instance()->runInTransaction([&]() {
    ResultMsg loaded = loadStored(project);
    if (!loaded.ok()) return loaded;
    status = command.run(invocation, project);
    reported = status != kExitOk;
    if (reported) return ResultMsg{kExitFailure, "the command failed"};  // already said why
    return ResultMsg{};
  });
  if (reported) return status;
  if (!result.ok()) return fail(kExitFailure, result.msg);
  return kExitOk;
}

}  // namespace tool
}  // namespace CorvantSpace
