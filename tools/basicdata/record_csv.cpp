/*
 * Writes a record as CSV and reads it back in either of two layouts. On reading, splitCsv cuts the
 * text into rows of fields without looking at names; parseColumns or parseRows then hands each
 * name and value to a RecordCollector, begin before setText, and finish gives the result. A step
 * that fails leaves its reason in the shared error string, and csvHint then looks at the text and
 * the rows gathered so far for a likely cause to append.
 */
#include "tools/basicdata/record_csv.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/ascii.h"

#include "string_helper/StringHelper.h"

namespace CorvantSpace {
namespace tool {
namespace {

constexpr const char* kRowsHeader = "name,value";

// Splits CSV text into rows of fields. Empty lines at the end are dropped.
bool splitCsv(std::string_view text, std::vector<std::vector<std::string>>& rows, std::string& error) {
  // Left in place, the byte-order mark would become part of the first name, or hide the quote that
  // opens a quoted first field.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t i = 0;
  std::size_t line = 1;
  const std::size_t n = text.size();
  std::vector<std::string> row;
  std::string field;
  // Ends the line at i (a "\n" or "\r\n"); false when a lone "\r" is there.
  auto endOfLine = [&]() -> bool {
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
  while (i < n) {
    field.clear();
    if (text[i] == '"') {
      const std::size_t startLine = line;
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == '"') {
          // Two quotes in a row stand for one and leave the field open, so "a""b" in the file
          // reads as a"b. A single quote closes the field.
          if (i + 1 < n && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        // A quoted field may run over several lines. They are counted here because endOfLine sees
        // only the line ends outside quotes.
        if (text[i] == '\n') ++line;
        field += text[i++];
      }
      if (!closed) {
        error = "malformed CSV: a quoted field opened on line " + std::to_string(startLine) +
                " is never closed";
        return false;
      }
      // After the closing quote only a separator or the end of the text may follow, which also
      // keeps endOfLine from being called on any other character.
      if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
        error = "malformed CSV: text after a closing quote on line " + std::to_string(line);
        return false;
      }
    } else {
      while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
        if (text[i] == '"') {
          error = "malformed CSV: a quote inside an unquoted field on line " + std::to_string(line);
          return false;
        }
        field += text[i++];
      }
    }
    row.push_back(field);
    if (i < n && text[i] == ',') {
      ++i;
      // For text that ends in "a," the loop stops here, so the empty field after the comma is
      // added now. In "a,\n" the next pass finds that field itself.
      if (i == n) row.emplace_back();  // a last, empty field
      continue;
    }
    rows.push_back(std::move(row));
    row.clear();
    // Both branches above stop at a comma, a line end or the end of the text, and the comma is
    // already handled, so text[i] is a line end here.
    if (i < n && !endOfLine()) return false;
  }
  // A row is still unfinished here only when the text ended right after a comma; otherwise the
  // loop has stored it.
  if (!row.empty()) rows.push_back(std::move(row));
  while (!rows.empty() && rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
  return true;
}

}  // namespace

std::string formatCsv(const BasicDataDAO& record, CsvLayout layout) {
  if (layout == CsvLayout::rows) {
    std::string out = kRowsHeader;
    out += '\n';
    out += kIdName;
    out += ',';
    out += StringHelper::int2String(record.id);
    out += '\n';
    for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
      const auto& column = basicDataColumns()[i];
      out += column.name;
      out += ',';
      out += memberText(record, column);
      out += '\n';
    }
    return out;
  }
  std::string header = kIdName;
  std::string row = StringHelper::int2String(record.id);
  // Header and row grow in the same pass, so a name and its value hold the same position in both
  // lines.
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const auto& column = basicDataColumns()[i];
    header += ',';
    header += column.name;
    row += ',';
    row += memberText(record, column);
  }
  return header + '\n' + row + '\n';
}

namespace {

using Rows = std::vector<std::vector<std::string>>;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the field reads like a number written with a decimal comma: the
// field after it starts with a digit and this one ends with one.
bool splitDecimal(const std::vector<std::string>& row) {
  // "1,5" arrives as the neighbours "1" and "5". Writing the bound as i + 1 keeps an empty row
  // from wrapping size() - 1 round to a huge number.
  for (std::size_t i = 0; i + 1 < row.size(); ++i) {
    const std::string& left = row[i];
    const std::string& right = row[i + 1];
    if (!left.empty() && !right.empty() && isDigit(left.back()) && isDigit(right.front())) return true;
  }
  return false;
}

// The size test leaves out a blank line, which splitCsv stores as one empty field and which has no
// trailing comma.
bool endsInEmptyField(const std::vector<std::string>& row) { return row.size() > 1 && row.back().empty(); }

// The first line of the text, without its line end.
std::string_view firstLine(std::string_view text) {
  // This gets the raw text, not the view that splitCsv shortened, so the mark is skipped again.
  // substr clamps its length, so shorter text does no harm.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::size_t end = text.find_first_of("\r\n");
  return end == std::string_view::npos ? text : text.substr(0, end);
}

bool isRowsHeader(const std::vector<std::string>& row) {
  return row.size() == 2 && internal::asciiEqualIgnoringCase(row[0], "name") &&
         internal::asciiEqualIgnoringCase(row[1], "value");
}

// Why a CSV file that failed to read may have failed, or "".
std::string csvHint(std::string_view text, const Rows& rows, CsvLayout layout) {
  const std::string_view header = firstLine(text);
  const std::size_t commas = std::count(header.begin(), header.end(), ',');
  const std::size_t semicolons = std::count(header.begin(), header.end(), ';');
  // A header "id;x;y" has two semicolons and no comma. The text is counted rather than the rows,
  // since splitCsv may have failed before it stored one.
  if (semicolons > 0 && semicolons >= commas) {
    return "the fields seem to be separated by ';', as some spreadsheets write CSV; basicdata reads ',' "
           "between fields and '.' as the decimal point";
  }
  // Tested before the row widths, because a trailing comma also makes a row one field longer.
  for (const auto& row : rows) {
    if (endsInEmptyField(row)) return "a line ends in ',': remove the trailing comma";
  }
  // The number of fields a line should have: in the rows layout NAME,1,5 has three instead of two,
  // and "1" beside "5" points to a decimal comma.
  const std::size_t width = layout == CsvLayout::rows ? 2 : (rows.empty() ? 0 : rows[0].size());
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].size() > width && splitDecimal(rows[i])) {
      return "the values seem to use ',' as the decimal point; write 1.5, not 1,5";
    }
  }
  // Two fields on two lines can be a proper partial record in the columns layout, so without the
  // name,value header more than two lines are needed to suspect the other one.
  if (layout == CsvLayout::columns && !rows.empty() &&
      (isRowsHeader(rows[0]) || (rows[0].size() == 2 && rows.size() > 2))) {
    return "the file looks like the two-column name,value layout: add --layout rows";
  }
  if (layout == CsvLayout::rows && rows.size() == 2 && rows[0].size() > 2) {
    return "the file looks like the layout of a header line and one row: leave out --layout rows";
  }
  return "";
}

bool parseColumns(const Rows& rows, ImportedRecord& out, std::string& error, bool partial) {
  if (rows.size() != 2) {
    error = "malformed CSV: expected a header line and one row of values, found " + std::to_string(rows.size()) +
            (rows.size() == 1 ? " line" : " lines");
    return false;
  }
  const auto& header = rows[0];
  const auto& values = rows[1];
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
  // A fresh collector, because the first has already begun every column of the header.
  RecordCollector filler;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (!filler.begin(header[i], error) || !filler.setText(values[i], error)) return false;
  }
  return filler.finish(out, error, partial);
}

bool parseRows(const Rows& rows, ImportedRecord& out, std::string& error, bool partial) {
  // The header line is optional: when the first row is not "name,value", it is read as data like
  // the others.
  const std::size_t first = !rows.empty() && isRowsHeader(rows[0]) ? 1 : 0;
  RecordCollector collector;
  for (std::size_t i = first; i < rows.size(); ++i) {
    const auto& row = rows[i];
    if (row.size() != 2) {
      error = "malformed CSV: line " + std::to_string(i + 1) + " has " + std::to_string(row.size()) +
              (row.size() == 1 ? " field" : " fields") + ", not the two of NAME,VALUE";
      return false;
    }
    if (!collector.begin(row[0], error) || !collector.setText(row[1], error)) {
      error = "line " + std::to_string(i + 1) + ": " + error;
      return false;
    }
  }
  return collector.finish(out, error, partial);
}

}  // namespace

bool parseCsvRecord(const std::string& text, ImportedRecord& out, std::string& error, CsvLayout layout,
                    bool partial) {
  // Declared out here so that csvHint can still see the lines that were read before a failure.
  Rows rows;
  bool parsed = splitCsv(text, rows, error);
  if (parsed) {
    parsed = layout == CsvLayout::rows ? parseRows(rows, out, error, partial) : parseColumns(rows, out, error, partial);
  }
  if (!parsed) {
    const std::string hint = csvHint(text, rows, layout);
    if (!hint.empty()) error += ". Hint: " + hint;
  }
  return parsed;
}

}  // namespace tool
}  // namespace CorvantSpace
