/*
 * Reads a basicdata command line in two stages and writes its help and error texts.
 * readCommandLine walks the words before the command by hand, filling the GlobalOptions, then
 * finds the command, starts a run of it and hands the remaining words to readCommandPart. There a
 * CLI11 parser built for that one command takes the program's options again, beside those the run
 * declares, so a value after the command word replaces one given before it. The caller's command
 * and run are set only when both stages succeed and no help was asked for. The help functions
 * build parsers of the same kind, but only to format them.
 */
#include "tools/basicdata/command_line.h"

#include <cmath>
#include <exception>

#include <CLI/CLI.hpp>
#include <sqlite3.h>

#include "basic_data/BasicDataColumns.h"
#include "framework/InstanceDataManager.h"
#include "string_helper/StringHelper.h"
#include "tools/basicdata/name_suggestion.h"
#include "tools/basicdata/project.h"
#include "tools/basicdata/tool_output.h"
#include "tools/basicdata/value_text.h"

#ifndef PROJECT_VERSION
#error "PROJECT_VERSION must name the project's version"
#endif

namespace CorvantSpace {
namespace tool {
namespace {

// The longest wait --timeout takes, in seconds (the busy timeout is a 32-bit
// count of milliseconds).
constexpr double kLongestWaitSeconds = 2147483.0;

// CLI11 is given these spellings and readCommandLine compares words with them, so a change here
// reaches both stages.
constexpr const char* kDatabaseOption = "--db";
constexpr const char* kTimeoutOption = "--timeout";
constexpr const char* kProjectOption = "--project";
// The heading that separates the program's options from the command's own in a command's help.
constexpr const char* kOptionsOfEveryCommand = "Options of every command";

// sqlite3_libversion answers for the library in use at run time, which can differ from the headers
// the tool was compiled with.
std::string versionText() {
  return std::string("basicdata ") + PROJECT_VERSION + "\nSQLite " + sqlite3_libversion() + "\n";
}

// --timeout's SECONDS as milliseconds; false with a message in `error`.
bool timeoutFrom(const std::string& text, std::optional<int>& milliseconds, std::string& error) {
  double seconds = 0.0;
  std::string reason;
  // Both ends of the range are accepted. The upper one times 1000 is 2147483000, still below the
  // largest 32-bit int, 2147483647.
  if (!parseRealText(text, seconds, reason) || seconds < 0.0 || seconds > kLongestWaitSeconds) {
    error = std::string(kTimeoutOption) + ": " + quoteForMessage(text) + " is not a number of seconds from 0 to 2147483";
    return false;
  }
  // Rounded, not cut: 1.005 * 1000 comes out a hair below 1005 in binary, and a cast alone would
  // make it 1004. Less than half a millisecond becomes 0.
  milliseconds = static_cast<int>(std::lround(seconds * 1000.0));
  return true;
}

// The program's own options on a command line: the whole program's, or a
// command's (which takes them too).
void addProgramOptions(CLI::App& commandLine, GlobalOptions& options) {
  // The callbacks hold `options` by reference, so it must outlive the parser. They run during the
  // parse, not when the option is declared.
  commandLine
      .add_option_function<std::string>(
          kDatabaseOption,
          [&options](const std::string& target) {
            options.database = target;
            options.databaseGiven = true;
          },
          "The SQLite file, or the postgresql:// URI, of the basic data (default: " +
              std::string(kDefaultDatabase) + ")")
      ->type_name("FILE|URI");
  commandLine
      .add_option_function<std::string>(
          kTimeoutOption,
          [&options](const std::string& text) {
            std::string error;
            // A callback has no status to return, so a bad value leaves as an exception.
            // ValidationError is a ParseError, which readCommandPart turns into kExitBadInput.
            if (!timeoutFrom(text, options.timeoutMilliseconds, error)) throw CLI::ValidationError(error);
          },
          "How long to wait for another program's write to the database (default " +
              StringHelper::doubleTostring(InstanceDataManager::kDefaultBusyTimeoutMs / 1000.0) + ")")
      ->type_name("SECONDS");
  commandLine
      .add_option_function<std::string>(
          kProjectOption,
          [&options](const std::string& name) {
            options.project = name;
            options.projectGiven = true;
          },
          "The project on a server: a schema of the database of --db (the same as the URI's "
          "options=-csearch_path%3DNAME); refused when there is no such project")
      ->type_name("NAME");
}

std::string exitStatusText() {
  return "Exit status: 0 success; 1 the database failed, or nothing is stored to read; 2 bad input\n"
         "(the database is then left exactly as it was); 3 check found an error.";
}

// The long names ("--db", "-o") of the options of `commandLine`, help's included.
std::vector<std::string> optionNames(const CLI::App& commandLine) {
  std::vector<std::string> names;
  for (const CLI::Option* option : commandLine.get_options()) {
    // CLI11 keeps the names without their dashes; they are put back so that the names compare with
    // words as typed.
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// A lone "-" is not an option but an argument, while a negative number such as "-5" counts as an
// option word.
bool isOptionWord(std::string_view word) { return word.size() > 1 && word[0] == '-'; }

// CLI11's message for a parse error, in the tool's words: no internal
// argument names, "--format: 1 required FORMAT missing" -> "--format needs a
// FORMAT".
std::string parseErrorMessage(const CLI::ParseError& error, const std::string& command) {
  std::string message = error.what();
  const std::string seeHelp = " (see 'basicdata help" + (command.empty() ? std::string() : " " + command) + "')";
  // In "--format: 1 required FORMAT missing" the colon is at 8, and the type is what stands
  // between " required " (10 characters) and the last " missing". A message without these three
  // marks keeps CLI11's wording and only gains the pointer to the help.
  const std::size_t colon = message.find(": ");
  const std::size_t required = message.find(" required ");
  const std::size_t missing = message.rfind(" missing");
  if (colon != std::string::npos && required != std::string::npos && missing != std::string::npos &&
      required < missing) {
    std::string option = message.substr(0, colon);
    // Where several spellings are joined by commas, the last is kept: "-o,--output" becomes
    // "--output".
    if (const std::size_t comma = option.rfind(','); comma != std::string::npos) option = option.substr(comma + 1);
    const std::string type = message.substr(required + 10, missing - required - 10);
    return option + " needs a " + type + seeHelp;
  }
  return message + seeHelp;
}

// The command's part of the line, argv[first..argc), into `run`; `helped`
// when it asked for the command's help, which has been printed.
int readCommandPart(const Command& command, int first, int argc, char** argv, GlobalOptions& options,
                    CommandRun& run, bool& helped) {
  CLI::App commandLine{command.summary, "basicdata " + command.name};
  addProgramOptions(commandLine, options);
  // This must come before run.declare: at this point the parser holds only the program's options
  // and --help, so none of the command's own options land under the shared heading.
  for (CLI::Option* option : commandLine.get_options()) {
    if (option->get_name() != "--help") option->group(kOptionsOfEveryCommand);
  }
  run.declare(commandLine);
  // Lets CLI11 collect unknown words instead of throwing, so that the checks after the parse can
  // suggest the nearest option.
  commandLine.allow_extras();
  std::vector<std::string> words;
  for (int i = argc - 1; i >= first; --i) words.emplace_back(argv[i]);  // CLI11 takes them last first
  try {
    commandLine.parse(words);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a ParseError, so its handler has to stand before the general one.
    // `helped` tells the caller that kExitOk here does not mean a run is ready.
    helped = true;
    return printOrFail(commandHelp(command)) == kExitOk ? kExitOk : kExitFailure;
  } catch (const CLI::ParseError& error) {
    return fail(kExitBadInput, parseErrorMessage(error, command.name));
  }
  const std::vector<std::string> extras = commandLine.remaining();
  // All the extras are searched for an option before any is reported as an argument: for "extra
  // --colour" the message is about --colour, although "extra" comes first.
  for (const std::string& word : extras) {
    if (isOptionWord(word)) {
      return fail(kExitBadInput, unknownOptionMessage(word, optionNames(commandLine), command.name));
    }
  }
  if (!extras.empty()) {
    return fail(kExitBadInput, "unexpected argument " + quoteForMessage(extras.front()) + " for " + command.name +
                                   " (see 'basicdata help " + command.name + "')");
  }
  return kExitOk;
}

}  // namespace

std::string overviewHelp() {
  // Only there for the callbacks to refer to: nothing is parsed here, so none of them runs.
  GlobalOptions unused;
  CLI::App commandLine{"Look at, fill in, check and move a ship's basic data (the " +
                           std::to_string(kBasicDataColumnCount) +
                           " values of table T_BasicData_1) in an SQLite file or a PostgreSQL database.",
                       "basicdata"};
  commandLine.set_version_flag("--version", versionText());
  commandLine.get_formatter()->label("SUBCOMMAND", "COMMAND");
  // Affects the usage line alone, which then shows COMMAND as required, without the brackets of an
  // optional part.
  commandLine.require_subcommand(1);
  addProgramOptions(commandLine, unused);
  for (const Command& command : commandTable()) commandLine.add_subcommand(command.name, command.summary)->group("Commands");
  commandLine.footer(
      "The database is --db FILE|URI, else the one named by BASICDATA_DB, else " + std::string(kDefaultDatabase) +
      " in the\ncurrent folder; a file is created by the first set or import. A postgresql:// URI, or a\n"
      "libpq key/value string (host=... dbname=...), names a PostgreSQL database; --project NAME picks\n"
      "one project (schema) of it. Keep the password in ~/.pgpass or PGPASSWORD: a password on the\n"
      "command line is seen by every user of the computer in the list of processes (ps). No output\n"
      "shows a password. 'basicdata help COMMAND' describes a command.\n" +
      exitStatusText());
  return commandLine.help();
}

std::string commandHelp(const Command& command) {
  GlobalOptions unused;
  // The run is started only to declare its options; its check and run are not called. It is made
  // before the parser so that the fields the options are bound to outlive it.
  std::unique_ptr<CommandRun> run = command.start();
  CLI::App commandLine{command.summary, "basicdata " + command.name};
  addProgramOptions(commandLine, unused);
  // The same steps in the same order as in readCommandPart. Keep the two alike, or the help will
  // describe other options than the parse accepts.
  for (CLI::Option* option : commandLine.get_options()) {
    if (option->get_name() != "--help") option->group(kOptionsOfEveryCommand);
  }
  run->declare(commandLine);
  return commandLine.help();
}

std::string unknownOptionMessage(std::string_view typed, const std::vector<std::string>& known,
                                 const std::string& command) {
  // Without an '=' find answers npos, and substr then keeps the whole word. "--dbb=x" gives
  // "--dbb", so the value does not appear in the message.
  const std::string_view name = typed.substr(0, typed.find('='));
  bool plain = !name.empty();
  // Only ASCII letters, digits, '-' and '_' are shown bare; a name with any other character, such
  // as a space or a control code, goes through quoteForMessage.
  for (const char c : name) {
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_');
  }
  std::string message = "unknown option " + (plain ? std::string(name) : quoteForMessage(name));
  const std::vector<std::string_view> candidates(known.begin(), known.end());
  const std::string_view near = nearestName(name, candidates);
  if (!near.empty()) message += " (did you mean " + std::string(near) + "?)";
  return message + "; run 'basicdata help" + (command.empty() ? std::string() : " " + command) + "' for the options";
}

int readCommandLine(int argc, char** argv, GlobalOptions& options, const Command*& command,
                    std::unique_ptr<CommandRun>& run) {
  // Cleared first, so that every early return leaves both null. `options` has no such rule: it
  // keeps what was read before an error.
  command = nullptr;
  run.reset();
  const std::vector<std::string> programOptions = {kDatabaseOption, kTimeoutOption, kProjectOption, "--help", "-h",
                                                   "--version"};
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (!isOptionWord(word)) break;
    // Help and version answer as soon as they are met. Words after them are not looked at, but a
    // mistake before them is still refused, as in "--timeout abc --help".
    if (word == "--help" || word == "-h") return printOrFail(overviewHelp()) == kExitOk ? kExitOk : kExitFailure;
    if (word == "--version") return printOrFail(versionText()) == kExitOk ? kExitOk : kExitFailure;
    // Only the first '=' splits the word: "--project=a=b" gives the value "a=b".
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    if (name != kDatabaseOption && name != kTimeoutOption && name != kProjectOption) {
      return fail(kExitBadInput, unknownOptionMessage(word, programOptions, ""));
    }
    std::string value;
    if (equals != std::string_view::npos) {
      value = std::string(word.substr(equals + 1));
    } else if (i + 1 < argc) {
      // The next word is the value even when it starts with '-'. Stepping `i` over it keeps the
      // loop from reading it as an option or as the command.
      value = argv[++i];
    } else {
      return fail(kExitBadInput, std::string(name) +
                                     (name == kDatabaseOption  ? " needs a FILE|URI"
                                      : name == kProjectOption ? " needs a NAME"
                                                               : " needs SECONDS") +
                                     " (see 'basicdata help')");
    }
    // Only three names get past the check above, so the last branch is --timeout. An option given
    // twice keeps its later value.
    if (name == kDatabaseOption) {
      options.database = value;
      options.databaseGiven = true;
    } else if (name == kProjectOption) {
      options.project = value;
      options.projectGiven = true;
    } else if (std::string error; !timeoutFrom(value, options.timeoutMilliseconds, error)) {
      return fail(kExitBadInput, error);
    }
  }
  // The loop ends at argc only when it met no command word; otherwise it breaks with `i` on that
  // word.
  if (i == argc) return fail(kExitBadInput, "no command given; run 'basicdata help' for the commands");
  const Command* chosen = findCommand(argv[i]);
  if (chosen == nullptr) return fail(kExitBadInput, unknownCommandMessage(argv[i]));
  // Held here until the whole line has been read, because the caller takes a null run together
  // with kExitOk to mean that there is nothing left to do.
  std::unique_ptr<CommandRun> started = chosen->start();
  bool helped = false;
  const int status = readCommandPart(*chosen, i + 1, argc, argv, options, *started, helped);
  if (status != kExitOk || helped) return status;
  command = chosen;
  run = std::move(started);
  return kExitOk;
}

}  // namespace tool
}  // namespace CorvantSpace
