#include "tools/basicdata/project.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "framework/InstanceDataManager.h"
#include "framework/ResultCodes.h"
#include "framework/ResultMsg.h"
#include "framework/failure.h"
#include "string_helper/StringHelper.h"
#include "tools/basicdata/server_project.h"
#include "tools/basicdata/stored_rows.h"
#include "tools/basicdata/file_names.h"
#include "tools/basicdata/shared_file_notice.h"
#include "tools/basicdata/tool_output.h"

namespace CorvantSpace {
namespace tool {
namespace {

namespace fs = std::filesystem;

// How long a command waits for a busy database before it says that it waits.
constexpr int kQuietWaitMilliseconds = 1000;

// An answer of tryCommand(): the database stayed busy for the whole wait;
// nothing was said and nothing was changed.
constexpr int kStillBusy = -1;

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

enum class FileState { missing, empty, present };

// What is at `path`. Anything that is not plainly missing or an empty file
// (a folder, a file without access) is "present": the framework reports it.
FileState fileState(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(fileNamed(path), ec);
  if (status.type() == fs::file_type::not_found) return FileState::missing;
  if (ec) return FileState::present;
  if (fs::is_regular_file(status)) {
    const auto size = fs::file_size(fileNamed(path), ec);
    if (!ec && size == 0) return FileState::empty;
  }
  return FileState::present;
}

// The process's database, closed again when this goes out of scope.
class OpenDatabase {
 public:
  // A command that only reads never makes the file (it may have gone since
  // it was looked at).
  ResultMsg open(const std::string& path, bool onlyReads) {
    ResultMsg result = onlyReads ? InstanceDataManager::instance()->openExisting(path)
                                 : InstanceDataManager::instance()->open(path);
    m_open = result.ok();
    return result;
  }
  ~OpenDatabase() {
    // Every transaction of the command has ended by now, and a close outside
    // one is never refused.
    if (m_open) (void)InstanceDataManager::instance()->close();
  }

 private:
  bool m_open = false;
};

// The database the user means: --db, else $BASICDATA_DB, else the default.
// Refuses what no command could use as a project. Answers kExitOk or, after
// saying why, kExitBadInput.
int resolveDatabase(const GlobalOptions& options, Project& project) {
  std::string path = kDefaultDatabase;
  std::string source = "--db";
  if (options.databaseGiven) {
    if (options.database.empty()) return fail(kExitBadInput, "--db needs a file name or a URI");
    path = options.database;
  } else if (const char* fromEnvironment = std::getenv("BASICDATA_DB");
             fromEnvironment != nullptr && *fromEnvironment != '\0') {
    path = fromEnvironment;
    source = "BASICDATA_DB";
  }
  project.onServer = InstanceDataManager::isServerTarget(path);
  if (const std::string refusal = InstanceDataManager::targetRefusal(path); !refusal.empty()) {
    return fail(kExitBadInput, source + " " + InstanceDataManager::displayName(path) +
                                   " is neither a file name nor a connection string: " + refusal);
  }
  if (path == ":memory:") {
    return fail(kExitBadInput, source + " :memory: is refused: a database in memory vanishes when basicdata "
                                        "ends. Give a file (./:memory: for a file of that name)");
  }
  if (startsWith(path, "file:")) {
    return fail(kExitBadInput, source + " " + path + ": file: URIs are not taken; give the file's path (./" + path +
                                   " for a file of that name)");
  }
  project.serverTarget = path;
  if (options.projectGiven) {
    std::string error;
    if (!project.onServer) {
      return fail(kExitBadInput, "--project picks a project on a server, and " + path +
                                     " is a file; give the server with --db URI");
    }
    if (!isProjectName(options.project, error)) {
      return fail(kExitBadInput, "--project " + quoteForMessage(options.project) + ": " + error);
    }
    std::string picked;
    if (!targetWithProject(path, options.project, picked, error)) return fail(kExitBadInput, "--project: " + error);
    path = picked;
    project.projectName = options.project;
  }
  // A server URI is shown as the framework shows it: its password masked.
  // A file's name as messages show it: control characters and invalid
  // UTF-8 escaped.
  project.path = project.onServer ? InstanceDataManager::displayName(path) : shownName(path);
  project.target = path;
  return kExitOk;
}

// Reads the stored rows into `project`, and says on standard error what
// another program left there: values the record cannot keep, other rows.
ResultMsg loadProject(const Command& command, Project& project) {
  std::vector<StoredRow> rows;
  ResultMsg result = readStoredRows(rows);
  if (!result.ok()) return result;
  project.stored.reset();
  project.foreign.clear();
  if (rows.empty()) return result;
  StoredRow& first = rows.front();
  project.stored = std::move(first.record);
  project.foreign = first.foreign;
  if (!first.foreign.empty() && (command.needs & kWrites) == 0) {
    note(project.path + ": another program stored values that are not numbers of their columns: " +
         describeForeignValues(first.foreign) + "; they are shown as the record reads them");
  }
  if (rows.size() > 1 && (command.needs & kWholeTable) == 0) {
    std::string ids;
    for (std::size_t i = 1; i < rows.size() && i <= 10; ++i) {
      if (!ids.empty()) ids += ", ";
      ids += StringHelper::int2String(rows[i].record->id);
    }
    if (rows.size() > 11) ids += ", ...";
    note(project.path + ": table " + kBasicDataTableName + " holds " + std::to_string(rows.size() - 1) +
         " more " + (rows.size() == 2 ? "row" : "rows") + " (id " + ids +
         ") that another program added; basicdata uses the row with id " +
         StringHelper::int2String(project.stored->id) + " only");
  }
  return result;
}

// One try at the command on the open database. Answers its exit status, or
// kStillBusy (with the framework's answer in `busy`) when the database stayed
// busy before anything was done.
int tryCommand(const Command& command, CommandRun& run, Project& project, ResultMsg& busy) {
  OpenDatabase database;
  const ResultMsg opened = database.open(project.target, (command.needs & kWrites) == 0);
  if (!opened.ok()) {
    if (opened.code == ResultCode::kBusy) {
      busy = opened;
      return kStillBusy;
    }
    return fail(kExitFailure, withShownName(opened.msg, project.target));
  }
  if (project.onServer) project.path = InstanceDataManager::instance()->path();  // its password masked
  if (!project.sharedFileSystemNoted) {
    project.sharedFileSystemNoted = true;  // a second try (a busy file) says nothing again
    noteSharedFileSystem(project.path, InstanceDataManager::instance()->sharedFileSystem());
  }

  if ((command.needs & kWrites) == 0) {
    const ResultMsg loaded = loadProject(command, project);
    if (!loaded.ok()) {
      if (loaded.code == ResultCode::kBusy) {
        busy = loaded;
        return kStillBusy;
      }
      return fail(kExitFailure, withShownName(loaded.msg, project.target));
    }
    return run.run(project);
  }

  // The load and the command's writes in one transaction: no other writer
  // comes between them, and a failed command leaves nothing behind. Once the
  // command has run, its status (set here) is the answer when it failed; the
  // transaction's answer is then only the rollback it asked for.
  std::optional<int> commandStatus;
  const ResultMsg result = InstanceDataManager::instance()->runInTransaction([&]() {
    ResultMsg loaded = loadProject(command, project);
    if (!loaded.ok()) return loaded;
    commandStatus = run.run(project);
    if (*commandStatus == kExitOk) return ResultMsg{};
    // The command has said why; this failure only rolls its writes back.
    return internal::failure(ResultCode::kError, command.name, "the command failed, so its writes are rolled back");
  });
  if (commandStatus == kWriteStillBusy) {
    busy = project.busyWrite;
    return kStillBusy;
  }
  if (commandStatus && *commandStatus != kExitOk) return *commandStatus;
  if (!result.ok()) {
    if (!commandStatus && result.code == ResultCode::kBusy) {
      busy = result;
      return kStillBusy;
    }
    return fail(kExitFailure, withShownName(result.msg, project.target));
  }
  return kExitOk;
}

std::string secondsText(int milliseconds) {
  return StringHelper::doubleTostring(milliseconds / 1000.0) + (milliseconds == 1000 ? " second" : " seconds");
}

}  // namespace

int readOtherProject(const std::string& target, std::unique_ptr<BasicDataDAO>& record, std::string& shown) {
  record.reset();
  GlobalOptions options;
  options.database = target;
  options.databaseGiven = true;
  Project project;
  if (const int status = resolveDatabase(options, project); status != kExitOk) return status;
  shown = project.path;
  if (!project.onServer) {
    switch (fileState(project.target)) {
      case FileState::missing:
        return fail(kExitFailure, internal::failureText("cannot read " + project.path, "no such file"));
      case FileState::empty:
        return kExitOk;  // an empty file holds nothing; opening it would change it
      case FileState::present:
        break;
    }
  }
  InstanceDataManager::instance()->setBusyTimeout(InstanceDataManager::kDefaultBusyTimeoutMs);
  OpenDatabase database;
  const ResultMsg opened = database.open(project.target, true);
  if (!opened.ok()) return fail(kExitFailure, withShownName(opened.msg, project.target));
  if (project.onServer) shown = InstanceDataManager::instance()->path();
  std::vector<StoredRow> rows;
  const ResultMsg read = readStoredRows(rows);
  if (!read.ok()) return fail(kExitFailure, withShownName(read.msg, project.target));
  if (!rows.empty()) record = std::move(rows.front().record);
  return kExitOk;
}

int runCommand(const Command& command, CommandRun& run, const GlobalOptions& options) {
  Project project;
  if ((command.needs & kNeedsDatabase) == 0) {
    if (const int status = run.check(project); status != kExitOk) return status;
    return run.run(project);
  }

  if (const int status = resolveDatabase(options, project); status != kExitOk) return status;
  if (const int status = run.check(project); status != kExitOk) return status;
  if ((command.needs & kServerAdmin) != 0) {
    if (!project.onServer) {
      return fail(kExitBadInput, command.name + " works on a server's database, and " + project.path +
                                     " is a file; give the server with --db URI");
    }
    return run.run(project);
  }
  if (!project.onServer && (command.needs & kCreatesDatabase) == 0) {
    switch (fileState(project.target)) {
      case FileState::missing:
        if ((command.needs & kWrites) == 0) {
          return fail(kExitFailure, internal::failureText("cannot read " + project.path,
                                                          "no such file (set or import makes a new project)"));
        }
        return run.run(project);  // nothing to change, and nothing to create
      case FileState::empty:
        return run.run(project);  // an empty file holds nothing; opening it would change it
      case FileState::present:
        break;
    }
  }

  // A busy database (a lock of another program's write, a row lock held
  // on a server) is waited for quietly for a second, then with a word about
  // it, and tried again until the whole wait is spent: each try waits at
  // most for what is left of it.
  const int wait = options.timeoutMilliseconds.value_or(InstanceDataManager::kDefaultBusyTimeoutMs);
  const int quiet = wait < kQuietWaitMilliseconds ? wait : kQuietWaitMilliseconds;
  const auto started = std::chrono::steady_clock::now();
  InstanceDataManager::instance()->setBusyTimeout(quiet);
  ResultMsg busy;
  int status = tryCommand(command, run, project, busy);
  bool said = false;
  while (status == kStillBusy) {
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    if (spent >= wait) break;
    if (!said) {
      said = true;
      note("waiting for another program's write to " + project.path + " to end (up to " + secondsText(wait) +
           ")...");
    }
    InstanceDataManager::instance()->setBusyTimeout(static_cast<int>(wait - spent));
    status = tryCommand(command, run, project, busy);
  }
  if (status == kStillBusy) {
    return fail(kExitFailure, withShownName(busy.msg, project.target) + "\nbasicdata: " + project.path + " stayed busy for " + secondsText(wait) +
                                  ": another program is writing to it. Nothing was changed. Let that program "
                                  "finish (or close it) and run the command again, or wait longer with "
                                  "--timeout SECONDS");
  }
  return status;
}

}  // namespace tool
}  // namespace CorvantSpace
