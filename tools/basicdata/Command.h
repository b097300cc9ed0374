// The basicdata tool's commands: one row each in one table (name, what it
// does, its options, its input check, its work, and what it needs of the
// project's database). main() builds the command line from the table and
// runs the chosen row through one prologue (project.h).
#ifndef CORVANT_TOOLS_BASICDATA_COMMAND_H
#define CORVANT_TOOLS_BASICDATA_COMMAND_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basic_data/BasicDataDAO.h"
#include "tools/basicdata/RecordCollector.h"
#include "tools/basicdata/record_format.h"
#include "tools/basicdata/stored_rows.h"
#include "tools/basicdata/value_text.h"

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
};

// The command line as parsed, and what a command's check made of it.
struct Invocation {
  // Given on the command line.
  CLI::App* commandLine = nullptr;  // the whole parsed command line (for help)
  std::string database;                   // --db
  bool databaseGiven = false;
  std::optional<int> timeoutMilliseconds;  // --timeout, as milliseconds
  bool force = false;                      // --force
  std::optional<RecordFormat> format;      // --format
  std::optional<CsvLayout> layout;         // --layout
  bool partial = false;                    // import --partial
  std::string outputFile;                  // export, sketch, report -o ("-": standard output)
  std::string projectName;                 // report --project
  std::string inputFile;                   // import FILE ("-": standard input)
  std::vector<std::string> words;          // set NAME=VALUE..., get NAME..., help COMMAND

  // Filled by the command's check, before the database is touched.
  std::vector<MemberValue> values;                 // set, import: the members to write
  std::vector<const BasicDataColumn*> columns;     // get (null for the id)
  ImportedRecord imported;                         // import
};

// The project's database as the prologue hands it to a command.
struct Project {
  // The database for messages: the path as given, or, once open, the
  // framework's own name for it (a server URI with its password masked).
  std::string path;
  std::string target;                    // what the framework opens (a URI with its password)
  bool onServer = false;                 // a database server, not a file
  bool sharedFileSystemNoted = false;    // the network file system notice was considered
  std::unique_ptr<BasicDataDAO> stored;  // the stored record; null when none
  // Values of the stored row that the record cannot keep as they are (a
  // text, a NULL, a real in an integer column): another program wrote them,
  // and rewriting the row would replace them.
  std::vector<ForeignValue> foreign;
};

struct Command {
  const char* name;
  const char* summary;  // one line for the help
  // Adds the command's options and arguments to its part of the command line.
  void (*declare)(CLI::App& command, Invocation& invocation);
  // Checks the input before the database is opened (null: nothing to
  // check); `project` has its path but nothing loaded. Answers an exit
  // status; anything but kExitOk ends the command with the database
  // untouched.
  int (*check)(Invocation& invocation, const Project& project);
  // The command's work. Answers an exit status, having said why when it is
  // not kExitOk.
  int (*run)(Invocation& invocation, Project& project);
  unsigned needs;  // CommandNeeds
};

// Every command, in the order the help lists them; ends at a row whose name
// is null.
const Command* commandTable();

// The row named exactly `name`, or null.
const Command* findCommand(const std::string& name);

// "unknown command \"shw\" (did you mean \"show\"?); run 'basicdata help' ...".
std::string unknownCommandMessage(const std::string& name);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_COMMAND_H
