// The basicdata tool's commands: one row each in one table (name, what it
// does, its options, its input check, its work, and what it needs of the
// project's database). main() builds the command line from the table and
// runs the chosen row through one prologue (Project.h).
#ifndef CORVANT_TOOLS_BASICDATA_COMMAND_H
#define CORVANT_TOOLS_BASICDATA_COMMAND_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basic_data/BasicDataDAO.h"
#include "tools/basicdata/RecordCollector.h"
#include "tools/basicdata/RecordFormat.h"
#include "tools/basicdata/ValueText.h"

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
};

// The command line as parsed, and what a command's check made of it.
struct Invocation {
  // Given on the command line.
  std::string database;             // --db
  bool databaseGiven = false;
  std::optional<RecordFormat> format;  // --format
  std::string outputFile;           // export -o
  std::string inputFile;            // import FILE
  std::vector<std::string> words;   // set NAME=VALUE..., get NAME

  // Filled by the command's check, before the database is touched.
  std::vector<MemberValue> values;             // set
  const BasicDataColumn* column = nullptr;     // get (null for the id)
  ImportedRecord imported;                     // import
};

// The project's database as the prologue hands it to a command.
struct Project {
  std::string path;                      // as the user gave it, for messages
  std::unique_ptr<BasicDataDAO> stored;  // the stored record; null when none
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

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_COMMAND_H
