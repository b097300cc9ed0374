#include "tools/basicdata/record_csv.h"

#include <string_view>
#include <vector>

#include "string_helper/StringHelper.h"

namespace CorvantSpace {
namespace tool {
namespace {

// Splits CSV text into rows of fields. Empty lines at the end are dropped.
bool splitCsv(std::string_view text, std::vector<std::vector<std::string>>& rows, std::string& error) {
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
      if (i == n) row.emplace_back();  // a last, empty field
      continue;
    }
    rows.push_back(std::move(row));
    row.clear();
    if (i < n && !endOfLine()) return false;
  }
  if (!row.empty()) rows.push_back(std::move(row));
  while (!rows.empty() && rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
  return true;
}

}  // namespace

std::string formatCsv(const BasicDataDAO& record) {
  std::string header = kIdName;
  std::string row = StringHelper::int2String(record.id);
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const auto& column = basicDataColumns()[i];
    header += ',';
    header += column.name;
    row += ',';
    row += memberText(record, column);
  }
  return header + '\n' + row + '\n';
}

bool parseCsvRecord(const std::string& text, ImportedRecord& out, std::string& error) {
  std::vector<std::vector<std::string>> rows;
  if (!splitCsv(text, rows, error)) return false;
  if (rows.size() != 2) {
    error = "malformed CSV: expected a header line and one row of values, found " +
            std::to_string(rows.size()) + (rows.size() == 1 ? " line" : " lines");
    return false;
  }
  const auto& header = rows[0];
  const auto& values = rows[1];
  if (values.size() != header.size()) {
    error = "malformed CSV: the header has " + std::to_string(header.size()) +
            " fields but the row has " + std::to_string(values.size());
    return false;
  }
  // The names first, so that a wrong header is reported before any value.
  RecordCollector names;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (!names.begin(header[i], error)) return false;
  }
  RecordCollector filler;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (!filler.begin(header[i], error) || !filler.setText(values[i], error)) return false;
  }
  return filler.finish(out, error);
}

}  // namespace tool
}  // namespace CorvantSpace
