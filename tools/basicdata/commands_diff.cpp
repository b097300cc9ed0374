// diff: compares two projects (project files, server URIs or export files,
// in any mix) member by member, as a design office compares the contract
// design with the current one.
#include <cmath>
#include <cstdio>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "framework/InstanceDataManager.h"
#include "string_helper/StringHelper.h"
#include "tools/basicdata/command_helpers.h"
#include "tools/basicdata/commands.h"
#include "tools/basicdata/field_catalogue.h"
#include "tools/basicdata/project.h"
#include "tools/basicdata/record_csv.h"
#include "tools/basicdata/record_json.h"
#include "tools/basicdata/tool_files.h"
#include "tools/basicdata/tool_output.h"
#include "tools/basicdata/value_text.h"

namespace CorvantSpace {
namespace tool {
namespace {

// As diff(1) answers: 0 the same, 1 different, 2 trouble.
constexpr int kDiffSame = 0;
constexpr int kDiffDifferent = 1;
constexpr int kDiffTrouble = 2;

// One side of the comparison. `given` comes from the command line; DiffRun::read fills the other
// two.
struct Source {
  std::string given;  // as on the command line
  std::string shown;  // for messages and the output
  BasicDataDAO record;
};

// Keeps the texts that were compared, not the numbers, so that each output format starts from the
// same digits.
struct Difference {
  const BasicDataColumn* column;
  std::string before;  // the value in the first source
  std::string after;   // in the second
  std::string change;  // after - before, with the sign
};

// Decimals of a number's text ("32.26": 2), or -1 when it has an exponent.
int decimalsOf(const std::string& text) {
  // With an exponent the digits after the point no longer tell the decimals, so -1 sends
  // changeText to significant digits instead.
  if (text.find_first_of("eE") != std::string::npos) return -1;
  const std::size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// after - before, written with as many decimals as the two values have (so
// that 32.25 - 32.26 is "-0.01", not the binary remainder).
std::string changeText(double before, double after, const std::string& beforeText, const std::string& afterText) {
  const double change = after - before;
  char buffer[64];
  // The longer of the two decides: 7 against 7.25 gives 2 decimals and "+0.25".
  const int decimals = std::max(decimalsOf(beforeText), decimalsOf(afterText));
  // Six significant digits when either text has an exponent or the change is not finite; an
  // infinite change is written "+inf" or "-inf".
  if (decimalsOf(beforeText) < 0 || decimalsOf(afterText) < 0 || !std::isfinite(change)) {
    std::snprintf(buffer, sizeof buffer, "%+.6g", change);
  } else {
    std::snprintf(buffer, sizeof buffer, "%+.*f", decimals, change);
  }
  return buffer;
}

// Goes group by group, so the differences of one group stand together. formatText relies on that
// to print each group's name once.
std::vector<Difference> differences(const BasicDataDAO& a, const BasicDataDAO& b) {
  std::vector<Difference> found;
  for (std::size_t g = 0; g < kBasicDataGroupCount; ++g) {
    for (const BasicDataColumn* column : columnsOfGroup(static_cast<BasicDataGroup>(g))) {
      const std::string before = memberText(a, *column);
      const std::string after = memberText(b, *column);
      // Values that part only beyond the 15th digit count as equal: 0.1 + 0.2 and 0.3 are both
      // written 0.3.
      if (before == after) continue;  // the stored texts: 15 digits, as every form writes them
      found.push_back({column, before, after,
                       changeText(columnValue(a, *column), columnValue(b, *column), before, after)});
    }
  }
  return found;
}

// A column without a unit has "" here, not null, since the first character is read; the value then
// gets no trailing space.
std::string withUnit(const std::string& value, const BasicDataColumn& column) {
  return *column.unit ? value + " " + column.unit : value;
}

std::string formatText(const Source& a, const Source& b, const std::vector<Difference>& found) {
  // Equal records print nothing, as with diff(1); the exit status alone tells.
  if (found.empty()) return "";
  std::string out = "--- " + a.shown + "\n+++ " + b.shown + "\n";
  const BasicDataColumn* previous = nullptr;
  for (const Difference& d : found) {
    // `previous` is null only for the first difference, which therefore always gets its group's
    // heading.
    if (previous == nullptr || previous->group != d.column->group) {
      out += basicDataGroupName(d.column->group);
      out += '\n';
    }
    previous = d.column;
    char line[512];
    std::snprintf(line, sizeof line, "  %-32s %-9s %s -> %s (%s)\n", d.column->name, symbolOf(*d.column),
                  withUnit(d.before, *d.column).c_str(), withUnit(d.after, *d.column).c_str(),
                  withUnit(d.change, *d.column).c_str());
    out += line;
  }
  out += std::to_string(found.size()) + (found.size() == 1 ? " member differs\n" : " members differ\n");
  return out;
}

// A value's 15-digit text as a JSON number, or null for one that JSON has
// no number for (an infinity that another program stored).
nlohmann::ordered_json jsonNumber(const std::string& text) {
  // The false turns off exceptions: text that is not JSON, such as "inf", gives a discarded value,
  // which is no number and so becomes null.
  nlohmann::ordered_json number = nlohmann::ordered_json::parse(text, nullptr, false);
  return number.is_number() ? number : nlohmann::ordered_json();
}

// ordered_json keeps the keys in the order written here. The change stays a text, which preserves
// its sign and trailing zeros, while a and b become numbers.
std::string formatJsonDiff(const Source& a, const Source& b, const std::vector<Difference>& found) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Difference& d : found) {
    list.push_back({{"name", d.column->name},
                    {"symbol", symbolOf(*d.column)},
                    {"group", basicDataGroupName(d.column->group)},
                    {"unit", d.column->unit},
                    {"a", jsonNumber(d.before)},
                    {"b", jsonNumber(d.after)},
                    {"change", d.change}});
  }
  nlohmann::ordered_json out = {{"a", a.shown}, {"b", b.shown}, {"equal", found.empty()}, {"differences", list}};
  return out.dump(2) + "\n";
}

// The header is written even when nothing differs. The symbol is quoted so that a comma in it does
// not start a new field. The command's CSV options do not act here; they serve to read the
// sources.
std::string formatCsvDiff(const std::vector<Difference>& found) {
  std::string out = "name,symbol,group,unit,a,b,change\n";
  for (const Difference& d : found) {
    out += std::string(d.column->name) + ",\"" + symbolOf(*d.column) + "\"," + basicDataGroupName(d.column->group) +
           "," + d.column->unit + "," + d.before + "," + d.after + "," + d.change + "\n";
  }
  return out;
}

// The Project passed to check and run is not used: both sides come from the command line, which is
// why the table gives diff kNoDatabase.
class DiffRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    commandLine.add_option("a", m_sources[0].given, "The first project: a file, a postgresql:// URI, or an export "
                                                    "file (.json or .csv)")
        ->type_name("A");
    commandLine.add_option("b", m_sources[1].given, "The second, the same way")->type_name("B");
    addFormatOption(commandLine, m_format, {RecordFormat::text, RecordFormat::json, RecordFormat::csv},
                    "text (by group, the default), json or csv");
    addCsvOptions(commandLine, m_csv, false);
  }
  int check(const Project&) override {
    // The two arguments are not declared as required, so a missing one arrives here empty, just
    // like one given as "", and gets diff's own message and status.
    if (m_sources[0].given.empty() || m_sources[1].given.empty()) {
      return fail(kDiffTrouble, "diff needs two projects: basicdata diff A B (files, URIs or export files)");
    }
    return kExitOk;
  }
  int run(Project&) override {
    for (Source& source : m_sources) {
      // Any failure becomes 2. The tool's own status for a failed database is 1, which passed on
      // unchanged would read as "different".
      if (const int status = read(source); status != kExitOk) return kDiffTrouble;
    }
    const std::vector<Difference> found = differences(m_sources[0].record, m_sources[1].record);
    const RecordFormat format = m_format.value_or(RecordFormat::text);
    const std::string text = format == RecordFormat::json  ? formatJsonDiff(m_sources[0], m_sources[1], found)
                             : format == RecordFormat::csv ? formatCsvDiff(found)
                                                           : formatText(m_sources[0], m_sources[1], found);
    // Output that could not be written outranks the result of the comparison.
    if (printOrFail(text) != kExitOk) return kDiffTrouble;
    return found.empty() ? kDiffSame : kDiffDifferent;
  }

 private:
  // Reads `source`: an export file by its extension, else a project.
  int read(Source& source) {
    // A server target is ruled out first, so that a URI ending in ".json" is not taken for an
    // export file.
    const std::optional<RecordFormat> fileFormat = InstanceDataManager::isServerTarget(source.given)
                                                       ? std::nullopt
                                                       : formatFromExtension(source.given);
    if (!fileFormat) {
      std::unique_ptr<BasicDataDAO> stored;
      if (const int status = readOtherProject(source.given, stored, source.shown); status != kExitOk) return status;
      // A good status with no record means that the project was read but holds nothing. That is
      // trouble, not a record to compare.
      if (!stored) return fail(kDiffTrouble, noDataMessage(source.shown));
      source.record = *stored;
      return kExitOk;
    }
    source.shown = source.given;
    CsvDialect dialect;
    // Checked before the file is opened. A source that is a project has returned by now, so the
    // CSV options do not matter to it.
    if (const int status = csvDialectOf(m_csv, *fileFormat, dialect); status != kExitOk) return status;
    std::string text;
    std::string error;
    if (!readWholeFile(source.given, text, error, kDefaultImportLimit)) return fail(kDiffTrouble, error);
    ImportedRecord imported;
    // No option tells the layout of a CSV source, so columns is tried first and rows only if that
    // fails.
    const bool parsed = *fileFormat == RecordFormat::csv
                            ? parseCsvRecord(text, imported, error, CsvLayout::columns, false, dialect) ||
                                  parseCsvRecord(text, imported, error, CsvLayout::rows, false, dialect)
                            : parseJsonRecord(text, imported, error);
    if (!parsed) return fail(kDiffTrouble, source.given + ": " + error);
    // Sets only the members that were parsed; any other keeps the value of a newly made
    // BasicDataDAO and is compared with that.
    for (const MemberValue& value : imported.values) applyValue(source.record, value);
    return kExitOk;
  }

  // The order matters: the first is "before" and the second "after", so a change is the second
  // minus the first.
  Source m_sources[2];
  std::optional<RecordFormat> m_format;
  CsvOptions m_csv;
};

}  // namespace

std::unique_ptr<CommandRun> startDiff() { return std::make_unique<DiffRun>(); }

}  // namespace tool
}  // namespace CorvantSpace
