// The basicdata tool's commands: one row each in one table (name, what it
// does, how to start a run of it, and what it needs of the project's
// database). A run owns the command's options: it declares them on the
// command's own part of the command line, checks what was given and does
// the work. main() reads the program's own options and the command word,
// hands the rest of the command line to the command's run, and runs it
// through one prologue (project.h).
#ifndef CORVANT_TOOLS_BASICDATA_COMMAND_H
#define CORVANT_TOOLS_BASICDATA_COMMAND_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basic_data/BasicDataDAO.h"
#include "tools/basicdata/stored_rows.h"
#include "tools/basicdata/tool_output.h"

namespace CLI {
class App;
}

namespace CorvantSpace {
namespace tool {

// What a command needs of the project's database.
enum CommandNeeds : unsigned {
  kNoDatabase = 0,
  // The database is opened and its stored record loaded before run().
  kNeedsDatabase = 1u << 0,
  // run() changes the database: the load and run() are one write
  // transaction, rolled back when run() fails.
  kWrites = 1u << 1,
  // A missing database file is created; without this a missing (or empty)
  // file is never opened, so the command cannot create it.
  kCreatesDatabase = 1u << 2,
  // Works on every row of the table, not on the first alone.
  kWholeTable = 1u << 3,
  // Administers the server itself (schemas, roles): the target must be a
  // server, which the command connects to on its own; no record is read.
  kServerAdmin = 1u << 4,
};

// The options of the whole program, taken before the command word or
// after it (command_line.h).
struct GlobalOptions {
  std::string database;  // --db
  bool databaseGiven = false;
  std::optional<int> timeoutMilliseconds;  // --timeout, as milliseconds
  std::string project;                     // --project: a schema of the server's database
  bool projectGiven = false;
};

// The project's database as the prologue hands it to a command.
struct Project {
  // The database for messages and pages: the path as given, control
  // characters and invalid UTF-8 escaped (shownName), or, once open, the
  // framework's own name for it (a server URI with its password masked).
  std::string path;
  std::string target;                    // what the framework opens (a URI with its password)
  bool onServer = false;                 // a database server, not a file
  std::string projectName;               // --project, the schema on the server; "" when not given
  std::string serverTarget;              // the server's target without --project's search path
  bool sharedFileSystemNoted = false;    // the network file system notice was considered
  std::unique_ptr<BasicDataDAO> stored;  // the stored record; null when none
  // Values of the stored row that the record cannot keep as they are (a
  // text, a NULL, a real in an integer column): another program wrote them,
  // and rewriting the row would replace them.
  std::vector<ForeignValue> foreign;
  // A write that waited for another program's lock past the wait it was
  // given, and the framework's answer: the command said nothing and
  // answered kWriteStillBusy, so that it is tried again while the wait
  // lasts (the transaction was rolled back, nothing was changed).
  ResultMsg busyWrite;
};

// A command's answer after a write that stayed busy (Project::busyWrite);
// never an exit status of the program.
constexpr int kWriteStillBusy = -2;

// One run of a command, holding the command's own options and arguments.
class CommandRun {
 public:
  virtual ~CommandRun() = default;
  // Adds the command's options and arguments to `commandLine`, the
  // command's part of the command line, bound to members of this run.
  virtual void declare(CLI::App& commandLine) = 0;
  // Checks the input before the database is opened; `project` has its path
  // but nothing loaded. Answers an exit status; anything but kExitOk ends
  // the command with the database untouched.
  [[nodiscard]] virtual int check(const Project& project);
  // The command's work. Answers an exit status, having said why when it is
  // not kExitOk.
  [[nodiscard]] virtual int run(Project& project) = 0;
};

struct Command {
  std::string name;
  std::string summary;  // one line for the help
  std::unique_ptr<CommandRun> (*start)();
  unsigned needs;  // CommandNeeds
};

// Every command, in the order the help lists them.
const std::vector<Command>& commandTable();

// The row named exactly `name`, or null.
const Command* findCommand(std::string_view name);

// "unknown command \"shw\" (did you mean \"show\"?); run 'basicdata help' ...".
std::string unknownCommandMessage(const std::string& name);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_COMMAND_H
