// basicdata: look at, fill in, check and move a ship's basic data in an
// SQLite file, through the library's own record and finders.
//
// Exit status: 0 success; 1 the database failed (the framework's message),
// or there is nothing stored to read; 2 bad input, in which case the
// database is not touched at all; 3 `check` found a rule of severity error
// broken.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>
#include <sqlite3.h>

#include "tools/basicdata/Command.h"
#include "tools/basicdata/project.h"
#include "tools/basicdata/value_text.h"
#include "tools/basicdata/tool_main.h"
#include "tools/basicdata/tool_output.h"

#ifndef PROJECT_VERSION
#error "PROJECT_VERSION must name the project's version"
#endif

namespace {

using namespace CorvantSpace::tool;

// The options of the whole program that take a value.
constexpr const char* kValueOptions[] = {"--db", "--timeout"};
// The longest wait --timeout takes, in seconds (the busy timeout is a 32-bit
// count of milliseconds).
constexpr double kLongestWaitSeconds = 2147483.0;

bool takesValue(std::string_view option) {
  for (const char* name : kValueOptions) {
    if (option == name) return true;
  }
  return false;
}

// Looks at the command line before CLI11 does, to answer a missing or
// unknown command in the tool's own words. Answers kExitOk to go on.
int checkCommandWord(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--help" || word == "-h" || word == "--version") return kExitOk;  // CLI11 answers
    if (takesValue(word)) {
      ++i;
      continue;
    }
    if (!word.empty() && word[0] == '-') continue;  // CLI11 reports unknown options
    if (findCommand(std::string(word)) != nullptr) return kExitOk;
    return fail(kExitBadInput, unknownCommandMessage(std::string(word)));
  }
  return fail(kExitBadInput, "no command given; run 'basicdata help' for the commands");
}

// CLI11's message for a parse error, in the tool's words: no internal
// argument names, the option or word that was wrong quoted.
std::string parseErrorMessage(const CLI::ParseError& error, const CLI::App& app) {
  std::string message = error.what();
  std::string command;
  for (const CLI::App* sub : app.get_subcommands()) command = sub->get_name();
  const std::string seeHelp = " (see 'basicdata help" + (command.empty() ? std::string() : " " + command) + "')";
  for (const char* lead : {"The following argument was not expected: ", "The following arguments were not expected: "}) {
    const std::string_view prefix = lead;
    if (message.compare(0, prefix.size(), prefix) == 0) {
      const std::string rest = message.substr(prefix.size());
      const std::string first = rest.substr(0, rest.find(' '));
      const bool option = !first.empty() && first[0] == '-';
      return std::string(option ? "unknown option " : "unexpected argument ") + quoteForMessage(first) +
             (command.empty() ? std::string() : " for " + command) + seeHelp;
    }
  }
  // "--db: 1 required FILE missing" -> "--db needs a FILE".
  const std::size_t colon = message.find(": ");
  const std::size_t required = message.find(" required ");
  const std::size_t missing = message.rfind(" missing");
  if (colon != std::string::npos && required != std::string::npos && missing != std::string::npos &&
      required < missing) {
    const std::string type = message.substr(required + 10, missing - required - 10);
    return message.substr(0, colon) + " needs a " + type + seeHelp;
  }
  return message + seeHelp;
}

int run(int argc, char** argv) {
  if (const int status = checkCommandWord(argc, argv); status != kExitOk) return status;

  CLI::App app{"Look at, fill in, check and move a ship's basic data (the 44 values of table "
               "T_BasicData_1) in an SQLite file or a PostgreSQL database.",
               "basicdata"};
  app.set_version_flag("--version", std::string("basicdata ") + PROJECT_VERSION + "\nSQLite " + sqlite3_libversion());
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.require_subcommand(1);
  app.fallthrough();

  Invocation invocation;
  invocation.commandLine = &app;
  CLI::Option* databaseOption =
      app.add_option("--db", invocation.database, "The SQLite file, or the postgresql:// URI, of the basic data")
          ->type_name("FILE|URI");
  app.add_option_function<std::string>(
         "--timeout",
         [&invocation](const std::string& text) {
           double seconds = 0.0;
           std::string reason;
           if (!parseRealText(text, seconds, reason) || seconds < 0.0 || seconds > kLongestWaitSeconds) {
             throw CLI::ValidationError("--timeout", quoteForMessage(text) +
                                                         " is not a number of seconds from 0 to 2147483");
           }
           invocation.timeoutMilliseconds = static_cast<int>(std::lround(seconds * 1000.0));
         },
         "How long to wait for another program's write to the database (default 10)")
      ->type_name("SECONDS");

  for (const Command* command = commandTable(); command->name != nullptr; ++command) {
    CLI::App* part = app.add_subcommand(command->name, command->summary);
    part->group("Commands");
    command->declare(*part, invocation);
  }

  // After the commands, which would each repeat it otherwise.
  app.footer(
      "The database is --db FILE|URI, else the one named by BASICDATA_DB, else basicdata.db in the\n"
      "current folder; a file is created by the first set or import. A postgresql:// URI names a\n"
      "PostgreSQL database (keep its password in ~/.pgpass or PGPASSWORD rather than on the\n"
      "command line); no output shows a password. 'basicdata help COMMAND' describes a command.\n"
      "Exit status: 0 success; 1 the database failed, or nothing is stored to read; 2 bad input\n"
      "(the database is then left exactly as it was); 3 check found an error.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return fail(kExitBadInput, parseErrorMessage(e, app));
  }
  invocation.databaseGiven = databaseOption->count() > 0;

  for (const Command* command = commandTable(); command->name != nullptr; ++command) {
    if (app.got_subcommand(command->name)) return runCommand(*command, invocation);
  }
  return fail(kExitBadInput, "no command given; run 'basicdata help' for the commands");
}

}  // namespace

int CorvantSpace::tool::toolMain(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    return fail(kExitFailure, e.what());
  }
}
