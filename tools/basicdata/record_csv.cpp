/*
 * Writes a record as CSV text and reads such text back into an ImportedRecord. Reading goes in
 * stages: the text is first cut into rows of plain strings with regard to the delimiter alone,
 * then the parser of the chosen layout checks field counts and units and hands names and values to
 * a RecordCollector, whose finish() gives the result. Only when a stage has failed is the text
 * looked at again for a likely cause, which is added to the error and does not change the outcome.
 * The writer and the parsers depend on each other: both treat the id as a column with an empty
 * unit and give the lines of a table equal field counts, so a change to one side needs the same
 * change on the other.
 */
#include "tools/basicdata/record_csv.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/ascii.h"

#include "string_helper/StringHelper.h"
#include "tools/basicdata/field_catalogue.h"

namespace CorvantSpace {
namespace tool {
namespace {

// Splits CSV text into rows of fields parted by `delimiter`. Empty lines at
// the end are dropped.
bool splitCsv(std::string_view text, char delimiter, std::vector<std::vector<std::string>>& rows,
              std::string& error) {
  // Left in place, the mark would become part of the first field: the first name would match no
  // column, and a quoted first field would be refused for a quote in its middle.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t i = 0;
  std::size_t line = 1;
  const std::size_t n = text.size();
  std::vector<std::string> row;
  std::string field;
  // Ends the line at i (a "\n" or "\r\n"); false when a lone "\r" is there.
  auto endOfLine = [&]() -> bool {
    // Called only with i on a "\r" or "\n". For "\r\n" the first step moves onto the "\n" and the
    // shared step below moves past it, so the pair counts as one line.
    if (text[i] == '\r') {
      if (i + 1 >= n || text[i + 1] != '\n') {
        error = "malformed CSV: a carriage return without a line feed on line " + std::to_string(line);
        return false;
      }
      ++i;
    }
    ++i;
    ++line;
    return true;
  };
  // Each turn reads exactly one field, then either goes on in the same row after a delimiter or
  // ends the row. A blank line therefore becomes a row of one empty field, not a row of none.
  while (i < n) {
    field.clear();
    if (text[i] == '"') {
      // The line counter moves on with line feeds inside the quotes, so the opening line is kept
      // apart: a field that is never closed is reported where it began, not at the end of the
      // text.
      const std::size_t startLine = line;
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == '"') {
          // A doubled quote stands for one quote and does not close the field: "a""b" in the file
          // gives a"b. This must be tested before the quote is taken as the closing one.
          if (i + 1 < n && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        if (text[i] == '\n') ++line;
        field += text[i++];
      }
      if (!closed) {
        error = "malformed CSV: a quoted field opened on line " + std::to_string(startLine) +
                " is never closed";
        return false;
      }
      if (i < n && text[i] != delimiter && text[i] != '\n' && text[i] != '\r') {
        error = "malformed CSV: text after a closing quote on line " + std::to_string(line);
        return false;
      }
    } else {
      while (i < n && text[i] != delimiter && text[i] != '\n' && text[i] != '\r') {
        if (text[i] == '"') {
          error = "malformed CSV: a quote inside an unquoted field on line " + std::to_string(line);
          return false;
        }
        field += text[i++];
      }
    }
    row.push_back(field);
    // After a delimiter another field must follow. Before a line end the next turn reads it as
    // empty, but at the end of the text there is no next turn, so "a," gets its second field here.
    if (i < n && text[i] == delimiter) {
      ++i;
      if (i == n) row.emplace_back();  // a last, empty field
      continue;
    }
    // Rows already complete stay in `rows` even when a later line is malformed; the search for a
    // hint uses them.
    rows.push_back(std::move(row));
    row.clear();
    if (i < n && !endOfLine()) return false;
  }
  // A row is left over only when the text ended in a delimiter, since the loop then stops without
  // passing the code that stores a row.
  if (!row.empty()) rows.push_back(std::move(row));
  while (!rows.empty() && rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
  return true;
}

}  // namespace

// The name is compared exactly, letter case included. An unknown name gives no dialect rather than
// the default one, so the caller can tell the two apart.
std::optional<CsvDialect> csvDialectNamed(std::string_view name) {
  if (name == "excel-de") return CsvDialect{';', true};
  return std::nullopt;
}

std::string formatCsv(const BasicDataDAO& record, CsvLayout layout, CsvDialect dialect, bool unitsRow) {
  const char delimiter = dialect.delimiter;
  // With a decimal comma 1.5 is written as 1,5. No field is quoted here, so this stays one field
  // only because such a dialect parts its fields with ';'.
  auto valueText = [&](const BasicDataColumn& column) {
    std::string text = memberText(record, column);
    if (dialect.decimalComma) std::replace(text.begin(), text.end(), '.', ',');
    return text;
  };
  std::vector<const BasicDataColumn*> columns;
  columns.reserve(kBasicDataColumnCount);
  // The groups are walked by casting 0, 1, 2 and so on to the enum, which relies on its values
  // being contiguous from zero. This order decides the order of the output in both layouts.
  for (std::size_t g = 0; g < kBasicDataGroupCount; ++g) {
    for (const BasicDataColumn* column : columnsOfGroup(static_cast<BasicDataGroup>(g))) columns.push_back(column);
  }
  if (layout == CsvLayout::rows) {
    std::string out = std::string("name") + delimiter + "value";
    if (unitsRow) out += std::string(1, delimiter) + "unit";
    out += '\n';
    out += kIdName;
    out += delimiter;
    out += StringHelper::int2String(record.id);
    // The id has no unit, but its line still needs the third field: under a "name,value,unit"
    // header parseRows() refuses a line of two.
    if (unitsRow) out += delimiter;
    out += '\n';
    for (const BasicDataColumn* column : columns) {
      out += column->name;
      out += delimiter;
      out += valueText(*column);
      if (unitsRow) {
        out += delimiter;
        out += column->unit;
      }
      out += '\n';
    }
    return out;
  }
  std::string header = kIdName;
  // Starts empty because the first field, the id's unit, is empty. Each column then adds a
  // delimiter and its unit, so the line has as many fields as the header, as isUnitsRow()
  // requires.
  std::string units;
  std::string row = StringHelper::int2String(record.id);
  for (const BasicDataColumn* column : columns) {
    header += delimiter;
    header += column->name;
    units += delimiter;
    units += column->unit;
    row += delimiter;
    row += valueText(*column);
  }
  return header + '\n' + (unitsRow ? units + '\n' : std::string()) + row + '\n';
}

namespace {

using Rows = std::vector<std::vector<std::string>>;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the field reads like a number written with a decimal comma: the
// field after it starts with a digit and this one ends with one.
bool splitDecimal(const std::vector<std::string>& row) {
  // "1,5" cut at the comma leaves "1" and "5" side by side. Two whole numbers such as 3,4 look the
  // same, so the answer means something only for a row that has more fields than it should.
  for (std::size_t i = 0; i + 1 < row.size(); ++i) {
    const std::string& left = row[i];
    const std::string& right = row[i + 1];
    if (!left.empty() && !right.empty() && isDigit(left.back()) && isDigit(right.front())) return true;
  }
  return false;
}

// A blank line is a single empty field and does not count: it has no trailing delimiter.
bool endsInEmptyField(const std::vector<std::string>& row) { return row.size() > 1 && row.back().empty(); }

// The first line of the text, without its line end.
std::string_view firstLine(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::size_t end = text.find_first_of("\r\n");
  return end == std::string_view::npos ? text : text.substr(0, end);
}

// "name,value", or "name,value,unit" (any letter case).
bool isRowsHeader(const std::vector<std::string>& row) {
  // The size is tested first because the later tests index into the row.
  return (row.size() == 2 || (row.size() == 3 && internal::asciiEqualIgnoringCase(row[2], "unit"))) &&
         internal::asciiEqualIgnoringCase(row[0], "name") && internal::asciiEqualIgnoringCase(row[1], "value");
}

// The unit of the column named `name` ("" for the id), or null for a name
// that is no column.
const char* unitOfColumn(const std::string& name) {
  // An empty string and null differ here: "" is a known column without a unit, null is no column
  // at all.
  if (name == kIdName) return "";
  const BasicDataColumn* column = findBasicDataColumn(name.c_str());
  // The lookup takes a C string, which ends at the first zero byte. Comparing the whole name
  // afterwards accepts only an exact match, so a name with something after such a byte is turned
  // down.
  return column != nullptr && name == column->name ? column->unit : nullptr;
}

// Checks a unit given for the column `name`: "" when it is the column's,
// else why not.
std::string unitMismatch(const std::string& name, const std::string& unit) {
  const char* expected = unitOfColumn(name);
  // A name that is no column gives no mismatch; reporting it is left to the collector. An empty
  // unit is compared like another: for a column in m it is a mismatch.
  if (expected == nullptr || unit == expected) return "";
  return name + " is in " + (*expected ? std::string(expected) : std::string("no unit")) + ", not in \"" + unit +
         "\": convert the value or write the column's unit";
}

// The value text of a field written in `dialect`, as the tool's parser
// reads it ('.' as the decimal point); false with `error` for a mixed form.
bool valueInDialect(const std::string& field, CsvDialect dialect, std::string& text, std::string& error) {
  text = field;
  if (!dialect.decimalComma) return true;
  // Without this test 1.234 would pass unchanged as a number just above one, though in such a file
  // it may mean a thousand and more, and 1.234,5 would turn into 1.234.5.
  if (field.find('.') != std::string::npos) {
    error = "\"" + field + "\" has a '.' in a file read with a decimal comma: write 1,5, not 1.5 (or leave out "
            "--decimal-comma)";
    return false;
  }
  std::replace(text.begin(), text.end(), ',', '.');
  return true;
}

// Why a CSV file that failed to read may have failed, or "".
std::string csvHint(std::string_view text, const Rows& rows, CsvLayout layout, CsvDialect dialect) {
  // The first hint that fits is the answer, so the order matters: a wrong delimiter spoils the
  // field counts that the later tests look at, and is ruled out first.
  const std::string_view header = firstLine(text);
  const std::size_t commas = std::count(header.begin(), header.end(), ',');
  const std::size_t semicolons = std::count(header.begin(), header.end(), ';');
  if (dialect.delimiter == ',' && semicolons > 0 && semicolons >= commas) {
    return "the fields seem to be separated by ';', as spreadsheets in German, French and most European "
           "settings write CSV: read it with --delimiter ';' (and --decimal-comma, or --dialect excel-de for "
           "both)";
  }
  if (dialect.delimiter == ';' && commas > 0 && semicolons == 0) {
    return "the fields seem to be separated by ',': leave out --delimiter ';' and --dialect";
  }
  // Under a three-field header a line may rightly end in an empty field, as the id's line does, so
  // the trailing delimiter hint is kept from such files.
  const bool wideRows = layout == CsvLayout::rows && !rows.empty() && isRowsHeader(rows[0]) && rows[0].size() == 3;
  for (const auto& row : rows) {
    // In the columns layout only the last row is judged, because a line of units ends in an empty
    // field when the last column has no unit. The row is recognised by its address, so the loop
    // must take it by reference.
    if (endsInEmptyField(row) && !wideRows && !(layout == CsvLayout::columns && &row != &rows.back())) {
      return std::string("a line ends in '") + dialect.delimiter + "': remove the trailing delimiter";
    }
  }
  const std::size_t width = layout == CsvLayout::rows ? (wideRows ? 3 : 2) : (rows.empty() ? 0 : rows[0].size());
  for (std::size_t i = 1; i < rows.size() && dialect.delimiter == ','; ++i) {
    // Under the header "id,X" the line "7,1,5" gives three fields where two belong, and "1" and
    // "5" meet as digits: both conditions hold and the decimal comma is suspected.
    if (rows[i].size() > width && splitDecimal(rows[i])) {
      return "the values seem to use ',' as the decimal point; write 1.5, not 1,5 (or write the file with ';' "
             "between fields and read it with --dialect excel-de)";
    }
  }
  if (layout == CsvLayout::columns && !rows.empty() &&
      (isRowsHeader(rows[0]) || (rows[0].size() == 2 && rows.size() > 2))) {
    return "the file looks like the two-column name,value layout: add --layout rows";
  }
  if (layout == CsvLayout::rows && rows.size() == 2 && rows[0].size() > 2) {
    return "the file looks like the layout of a header line and one row: leave out --layout rows";
  }
  return "";
}

// Whether `row` is a line of units under `header`: every field the unit of
// its column. `mismatch` tells why a row that has a unit where it should
// not, or another one, is none.
bool isUnitsRow(const std::vector<std::string>& header, const std::vector<std::string>& row, std::string& mismatch) {
  if (row.size() != header.size()) return false;
  bool anyUnit = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char* unit = unitOfColumn(header[i]);
    if (unit == nullptr) return false;
    anyUnit = anyUnit || !row[i].empty();
    // The first field that differs ends the check, and it is called a wrong unit only if it looks
    // like text. One that starts with a digit or '-' is taken for a value, so an ordinary row of
    // numbers leaves `mismatch` empty.
    if (row[i] != unit && mismatch.empty() && !row[i].empty() && !isDigit(row[i].front()) && row[i].front() != '-') {
      mismatch = unitMismatch(header[i], row[i]);
    }
    if (row[i] != unit) return false;
  }
  // A row of empty fields only is no line of units, even if none of its columns has one. A single
  // column is the exception: the units line of a lone column without a unit is simply blank.
  return anyUnit || row.size() == 1;
}

bool parseColumns(const Rows& rows, ImportedRecord& out, std::string& error, bool partial, CsvDialect dialect) {
  std::string mismatch;
  // A line of units is looked for only among three rows. With two, the second is read as values
  // whatever it holds.
  const bool withUnits = rows.size() == 3 && isUnitsRow(rows[0], rows[1], mismatch);
  if (rows.size() != (withUnits ? 3u : 2u)) {
    if (rows.size() == 3 && !mismatch.empty()) {
      error = "line 2 is a line of units, but " + mismatch;
      return false;
    }
    error = "malformed CSV: expected a header line, a line of units if wanted, and one row of values, found " +
            std::to_string(rows.size()) + (rows.size() == 1 ? " line" : " lines");
    return false;
  }
  const auto& header = rows[0];
  const auto& values = rows[withUnits ? 2 : 1];
  // The loops below use one index for both rows, so the lengths must agree first.
  if (values.size() != header.size()) {
    error = "malformed CSV: the header has " + std::to_string(header.size()) + " fields but the row has " +
            std::to_string(values.size());
    return false;
  }
  // The names first, so that a wrong header is reported before any value.
  RecordCollector names;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (!names.begin(header[i], error)) return false;
  }
  RecordCollector filler;
  std::string text;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (!filler.begin(header[i], error)) return false;
    if (!valueInDialect(values[i], dialect, text, error)) {
      error = header[i] + ": " + error;
      return false;
    }
    if (!filler.setText(text, error)) return false;
  }
  // Whether members are missing can only be judged after the last field, which is why `partial`
  // matters here and not earlier.
  return filler.finish(out, error, partial);
}

bool parseRows(const Rows& rows, ImportedRecord& out, std::string& error, bool partial, CsvDialect dialect) {
  // Without a header line the first row is already data, and lines have two fields: units are
  // accepted only when a header announces them.
  const bool headed = !rows.empty() && isRowsHeader(rows[0]);
  const std::size_t width = headed ? rows[0].size() : 2;  // with the header "name,value,unit": three
  const std::size_t first = headed ? 1 : 0;
  RecordCollector collector;
  std::string text;
  for (std::size_t i = first; i < rows.size(); ++i) {
    const auto& row = rows[i];
    // A blank line between others has one field and is refused here. The test also protects the
    // access to the second and third fields below.
    if (row.size() != width) {
      error = "malformed CSV: line " + std::to_string(i + 1) + " has " + std::to_string(row.size()) +
              (row.size() == 1 ? " field" : " fields") + ", not the " +
              (width == 3 ? "three of NAME,VALUE,UNIT" : "two of NAME,VALUE");
      return false;
    }
    if (width == 3) {
      if (const std::string mismatch = unitMismatch(row[0], row[2]); !mismatch.empty()) {
        error = "line " + std::to_string(i + 1) + ": " + mismatch;
        return false;
      }
    }
    // The order is fixed: the name selects the column, the text is brought to '.' form, and then
    // the column takes it. The first step that fails leaves its reason in `error`, which gets the
    // line number in front.
    if (!collector.begin(row[0], error) || !valueInDialect(row[1], dialect, text, error) ||
        !collector.setText(text, error)) {
      error = "line " + std::to_string(i + 1) + ": " + error;
      return false;
    }
  }
  return collector.finish(out, error, partial);
}

}  // namespace

bool parseCsvRecord(const std::string& text, ImportedRecord& out, std::string& error, CsvLayout layout,
                    bool partial, CsvDialect dialect) {
  Rows rows;
  bool parsed = splitCsv(text, dialect.delimiter, rows, error);
  if (parsed) {
    parsed = layout == CsvLayout::rows ? parseRows(rows, out, error, partial, dialect)
                                       : parseColumns(rows, out, error, partial, dialect);
  }
  if (!parsed) {
    // Asked only after a failure, since these are guesses that a valid file could also match. The
    // default dialect reads "name;value" as one unknown name; the hint then finds one ';' and no
    // ',' in that line and suggests the other delimiter.
    const std::string hint = csvHint(text, rows, layout, dialect);
    if (!hint.empty()) error += ". Hint: " + hint;
  }
  return parsed;
}

}  // namespace tool
}  // namespace CorvantSpace
