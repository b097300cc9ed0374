// basicdata: look at, fill in, check and move a ship's basic data in an
// SQLite file, through the library's own record and finders.
//
// Exit status: 0 success; 1 the database failed (the framework's message),
// or there is nothing stored to read; 2 bad input, in which case the
// database is not touched at all.
#include <cstdio>
#include <exception>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/basicdata/Command.h"
#include "tools/basicdata/Project.h"
#include "tools/basicdata/tool_main.h"
#include "tools/basicdata/tool_output.h"

#ifndef PROJECT_VERSION
#error "PROJECT_VERSION must name the project's version"
#endif

namespace {

using namespace CorvantSpace::tool;

int run(int argc, char** argv) {
  CLI::App app{"Look at, fill in, check and move a ship's basic data (the 44 values of table "
               "T_BasicData_1) in an SQLite file.",
               "basicdata"};
  app.set_version_flag("--version", std::string("basicdata ") + PROJECT_VERSION);
  app.require_subcommand(1);
  app.fallthrough();
  app.footer(
      "The database is --db FILE, else the file named by BASICDATA_DB, else basicdata.db in the\n"
      "current folder; it is created by the first set or import.\n"
      "Exit status: 0 success; 1 the database failed, or nothing is stored to read; 2 bad input\n"
      "(the database is then left exactly as it was).");

  Invocation invocation;
  CLI::Option* databaseOption =
      app.add_option("--db", invocation.database, "The SQLite file of the basic data")->type_name("FILE");

  for (const Command* command = commandTable(); command->name != nullptr; ++command) {
    command->declare(*app.add_subcommand(command->name, command->summary), invocation);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "basicdata: %s\nRun 'basicdata --help' for more information.\n", e.what());
    return kExitBadInput;
  }
  invocation.databaseGiven = databaseOption->count() > 0;

  for (const Command* command = commandTable(); command->name != nullptr; ++command) {
    if (app.got_subcommand(command->name)) return runCommand(*command, invocation);
  }
  return fail(kExitBadInput, "no command given");
}

}  // namespace

int CorvantSpace::tool::toolMain(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    return fail(kExitFailure, e.what());
  }
}
