// basicdata: look at, fill in, check and move a ship's basic data in an
// SQLite file, through the library's own record and finders.
//
// Exit status: 0 success; 1 the database failed (the framework's message),
// or there is nothing stored to read; 2 bad input, in which case the
// database is not touched at all.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"
#include "framework/ResultMsg.h"
#include "string_helper/StringHelper.h"
#include "tools/basicdata/RecordFormats.h"
#include "tools/basicdata/file_names.h"
#include "tools/basicdata/tool_main.h"
#include "tools/basicdata/ValueText.h"

#ifndef PROJECT_VERSION
#error "PROJECT_VERSION must name the project's version"
#endif

namespace {

using CorvantSpace::BasicDataDAO;
using CorvantSpace::InstanceDataManager;
using CorvantSpace::ResultMsg;
namespace fs = std::filesystem;
namespace tool = basicdata_tool;
using CorvantSpace::tool::fileNamed;

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;
constexpr const char* kDefaultDatabase = "basicdata.db";

int fail(int status, const std::string& message) {
  std::fprintf(stderr, "basicdata: %s\n", message.c_str());
  return status;
}

// Writes `text` to standard output; false when that fails (a closed pipe, a
// full disk).
bool writeStdout(const std::string& text) {
  const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return std::fflush(stdout) == 0 && ok;
}

int printOrFail(const std::string& text) {
  return writeStdout(text) ? kExitOk : fail(kExitFailure, "cannot write to standard output");
}

std::string noDataMessage(const std::string& path) { return "no basic data stored in " + path; }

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
class Database {
 public:
  ResultMsg open(const std::string& path) {
    ResultMsg result = InstanceDataManager::instance()->open(path);
    m_open = result.ok();
    return result;
  }
  ~Database() {
    if (m_open) InstanceDataManager::instance()->close();
  }

 private:
  bool m_open = false;
};

// Reads the stored record of the database at `path` into `record` (null
// when nothing is stored). Answers an exit status: kExitOk or, after saying
// why, kExitFailure.
int loadStored(const std::string& path, Database& database, std::unique_ptr<BasicDataDAO>& record) {
  record.reset();
  if (!mayHoldData(path)) return kExitOk;
  const ResultMsg opened = database.open(path);
  if (!opened.ok()) return fail(kExitFailure, opened.msg);
  BasicDataDAO* found = nullptr;
  const ResultMsg result = BasicDataDAO::FindAll(found);
  record.reset(found);
  if (!result.ok()) {
    record.reset();
    return fail(kExitFailure, result.msg);
  }
  return kExitOk;
}

// ---- Commands -------------------------------------------------------------

int runShow(const std::string& path, const std::string& format) {
  Database database;
  std::unique_ptr<BasicDataDAO> record;
  if (const int status = loadStored(path, database, record); status != kExitOk) return status;
  if (!record) {
    // Text goes to the reader; JSON and CSV keep standard output clean for
    // the program that reads it.
    if (format == "text") return printOrFail(noDataMessage(path) + "\n");
    std::fprintf(stderr, "basicdata: %s\n", noDataMessage(path).c_str());
    return kExitOk;
  }
  if (format == "json") return printOrFail(tool::formatJson(*record));
  if (format == "csv") return printOrFail(tool::formatCsv(*record));
  return printOrFail(tool::formatText(*record));
}

// The member that `name` names when letter case is ignored, or null.
const CorvantSpace::BasicDataColumn* memberIgnoringCase(const std::string& name) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < CorvantSpace::kBasicDataColumnCount; ++i) {
    const CorvantSpace::BasicDataColumn& column = CorvantSpace::basicDataColumns()[i];
    const std::string_view candidate = column.name;
    if (candidate.size() != name.size()) continue;
    std::size_t k = 0;
    while (k < name.size() && lower(name[k]) == lower(candidate[k])) ++k;
    if (k == name.size()) return &column;
  }
  return nullptr;
}

const CorvantSpace::BasicDataColumn* memberNamed(const std::string& name, std::string& error) {
  const CorvantSpace::BasicDataColumn* column = CorvantSpace::findBasicDataColumn(name.c_str());
  if (column != nullptr) return column;
  if (name == "id") {
    error = "\"id\" is not a member: the record keeps the id of the stored row";
  } else if (const CorvantSpace::BasicDataColumn* near = memberIgnoringCase(name)) {
    error = "unknown member " + tool::quoteForMessage(name) + " (names are exact: did you mean " +
            near->name + "?)";
  } else {
    error = "unknown member " + tool::quoteForMessage(name) + " (run 'basicdata fields' for the list)";
  }
  return nullptr;
}

int runGet(const std::string& path, const std::string& name) {
  std::string error;
  const CorvantSpace::BasicDataColumn* column = nullptr;
  if (name != "id") {
    column = memberNamed(name, error);
    if (column == nullptr) return fail(kExitBadInput, error);
  }
  Database database;
  std::unique_ptr<BasicDataDAO> record;
  if (const int status = loadStored(path, database, record); status != kExitOk) return status;
  if (!record) return fail(kExitFailure, noDataMessage(path));
  const std::string text = column ? tool::memberText(*record, *column)
                                  : CorvantSpace::StringHelper::int2String(record->id);
  return printOrFail(text + "\n");
}

int runSet(const std::string& path, const std::vector<std::string>& assignments) {
  // Every assignment is checked before the database is opened.
  std::vector<tool::MemberValue> values;
  values.reserve(assignments.size());
  std::set<const CorvantSpace::BasicDataColumn*> given;
  std::string error;
  for (const std::string& assignment : assignments) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
      return fail(kExitBadInput, "expected NAME=VALUE, got " + tool::quoteForMessage(assignment));
    }
    const std::string name = assignment.substr(0, equals);
    const CorvantSpace::BasicDataColumn* column = memberNamed(name, error);
    if (column == nullptr) return fail(kExitBadInput, error);
    if (!given.insert(column).second) {
      return fail(kExitBadInput, std::string(column->name) + " is given more than once");
    }
    tool::MemberValue value;
    if (!tool::parseMemberValue(*column, std::string_view(assignment).substr(equals + 1), value, error)) {
      return fail(kExitBadInput, error);
    }
    values.push_back(value);
  }

  Database database;
  const ResultMsg opened = database.open(path);
  if (!opened.ok()) return fail(kExitFailure, opened.msg);
  // Read, change and write in one transaction, so that another writer's
  // values are never lost between the read and the save.
  const ResultMsg result = InstanceDataManager::instance()->runInTransaction([&values]() {
    BasicDataDAO* found = nullptr;
    const ResultMsg search = BasicDataDAO::FindAll(found);
    std::unique_ptr<BasicDataDAO> stored(found);
    if (!search.ok()) return search;
    BasicDataDAO fresh;
    BasicDataDAO& record = stored ? *stored : fresh;
    for (const tool::MemberValue& value : values) tool::applyValue(record, value);
    return record.save(0);
  });
  if (!result.ok()) return fail(kExitFailure, result.msg);
  return kExitOk;
}

// "json" or "csv" from the file name's extension, or "".
std::string formatFromExtension(const std::string& file) {
  std::string extension = fileNamed(file).extension().u8string();
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (extension == ".json") return "json";
  if (extension == ".csv") return "csv";
  return "";
}

// Whether the paths name one file: the same file when both exist (links
// included), otherwise the same path once made absolute and normal.
bool sameFile(const std::string& aName, const std::string& bName) {
  const fs::path a = fileNamed(aName);
  const fs::path b = fileNamed(bName);
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec) && !ec;
  const fs::path first = fs::weakly_canonical(fs::absolute(a, ec), ec);
  if (ec) return false;
  const fs::path second = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return !ec && first == second;
}

int runExport(const std::string& path, const std::string& format, const std::string& output) {
  if (!output.empty() && sameFile(output, path)) {
    return fail(kExitBadInput, "the output file " + output + " is the database itself");
  }
  Database database;
  std::unique_ptr<BasicDataDAO> record;
  if (const int status = loadStored(path, database, record); status != kExitOk) return status;
  if (!record) return fail(kExitFailure, noDataMessage(path));
  const std::string text = format == "csv" ? tool::formatCsv(*record) : tool::formatJson(*record);
  if (output.empty()) return printOrFail(text);
  std::ofstream out(fileNamed(output), std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) return fail(kExitFailure, "cannot write " + output);
  return kExitOk;
}

int runImport(const std::string& path, const std::string& file, std::string format) {
  if (format.empty()) format = formatFromExtension(file);
  if (format.empty()) {
    return fail(kExitBadInput, "cannot tell the format of " + file +
                                   " from its name: give --format json or --format csv");
  }
  std::error_code ec;
  if (fs::is_directory(fileNamed(file), ec)) return fail(kExitBadInput, "cannot read " + file + ": it is a folder");
  std::ifstream in(fileNamed(file), std::ios::binary);
  if (!in) return fail(kExitBadInput, "cannot read " + file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(kExitBadInput, "cannot read " + file);

  tool::ImportedRecord imported;
  std::string error;
  const bool parsed = format == "csv" ? tool::parseCsvRecord(text, imported, error)
                                      : tool::parseJsonRecord(text, imported, error);
  if (!parsed) return fail(kExitBadInput, file + ": " + error);

  Database database;
  const ResultMsg opened = database.open(path);
  if (!opened.ok()) return fail(kExitFailure, opened.msg);
  // The file's id is not used: the single-row rule gives the record the id
  // of the stored row.
  BasicDataDAO record;
  for (const tool::MemberValue& value : imported.values) tool::applyValue(record, value);
  const ResultMsg result = record.save(0);
  if (!result.ok()) return fail(kExitFailure, result.msg);
  return kExitOk;
}

int runDelete(const std::string& path) {
  if (!mayHoldData(path)) return printOrFail(noDataMessage(path) + "\n");
  Database database;
  std::unique_ptr<BasicDataDAO> record;
  if (const int status = loadStored(path, database, record); status != kExitOk) return status;
  if (!record) return printOrFail(noDataMessage(path) + "\n");
  // Every row of the table goes, so that no older row can take its place.
  const ResultMsg result = record->delAll(0);
  if (!result.ok()) return fail(kExitFailure, result.msg);
  return kExitOk;
}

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

  std::string database;
  CLI::Option* databaseOption =
      app.add_option("--db", database, "The SQLite file of the basic data")->type_name("FILE");

  std::string showFormat = "text";
  CLI::App* show = app.add_subcommand("show", "Print the stored record");
  show->add_option("--format", showFormat, "text (an aligned table), json or csv")
      ->check(CLI::IsMember({"text", "json", "csv"}))
      ->capture_default_str();

  std::vector<std::string> assignments;
  CLI::App* set = app.add_subcommand(
      "set", "Set members of the stored record (or of a new one) and save it; all or nothing");
  set->add_option("assignments", assignments, "NAME=VALUE, as many as needed")
      ->required()
      ->type_name("NAME=VALUE");

  std::string getName;
  CLI::App* get = app.add_subcommand("get", "Print one stored value");
  get->add_option("name", getName, "A member name (see 'fields'), or id")->required()->type_name("NAME");

  std::string exportFormat = "json";
  std::string exportFile;
  CLI::App* exportCommand = app.add_subcommand("export", "Write the stored record as JSON or CSV");
  exportCommand->add_option("--format", exportFormat, "json or csv")
      ->check(CLI::IsMember({"json", "csv"}))
      ->capture_default_str();
  exportCommand->add_option("-o,--output", exportFile, "Write to FILE instead of standard output")
      ->type_name("FILE");

  std::string importFile;
  std::string importFormat;
  CLI::App* importCommand = app.add_subcommand(
      "import", "Replace the stored record by one read from a JSON or CSV file with all 44 members");
  importCommand->add_option("file", importFile, "The file to read")->required()->type_name("FILE");
  importCommand->add_option("--format", importFormat, "json or csv (default: from the file's extension)")
      ->check(CLI::IsMember({"json", "csv"}));

  CLI::App* fields = app.add_subcommand("fields", "List the 44 members and their types, in order");
  CLI::App* deleteCommand = app.add_subcommand("delete", "Remove the stored record");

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

  if (*fields) return printOrFail(basicdata_tool::formatFields());

  std::string path = kDefaultDatabase;
  if (databaseOption->count() > 0) {
    if (database.empty()) return fail(kExitBadInput, "--db needs a file name");
    path = database;
  } else if (const char* fromEnvironment = std::getenv("BASICDATA_DB");
             fromEnvironment != nullptr && *fromEnvironment != '\0') {
    path = fromEnvironment;
  }

  if (*show) return runShow(path, showFormat);
  if (*set) return runSet(path, assignments);
  if (*get) return runGet(path, getName);
  if (*exportCommand) return runExport(path, exportFormat, exportFile);
  if (*importCommand) return runImport(path, importFile, importFormat);
  if (*deleteCommand) return runDelete(path);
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
