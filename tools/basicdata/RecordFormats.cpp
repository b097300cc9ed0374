/*
 * Writes one record as an aligned table, JSON or CSV, and reads JSON or CSV back into an
 * ImportedRecord. The writers walk the column table, so the id comes first and the members follow
 * in table order. Both readers feed a RecordCollector, with begin() for a name, a set method for
 * its value and finish() at the end: JSON arrives through the callbacks of RecordSax, CSV through
 * the rows that splitCsv() cuts. The first refusal ends the reading with its reason in error, and
 * the caller's record is assigned only when finish() succeeds.
 */
#include "tools/basicdata/RecordFormats.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "string_helper/StringHelper.h"

namespace basicdata_tool {
namespace {

using CorvantSpace::basicDataColumns;
using CorvantSpace::findBasicDataColumn;
using CorvantSpace::kBasicDataColumnCount;
using CorvantSpace::StringHelper;

constexpr const char* kIdName = "id";

// Starts from the length of "id", so that the id line of formatText() is aligned even if every
// member name were shorter.
std::size_t longestNameLength() {
  std::size_t longest = std::strlen(kIdName);
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    longest = std::max(longest, std::strlen(basicDataColumns()[i].name));
  }
  return longest;
}

// Pads but never cuts: text that fills the width gets no space after it, which is why callers add
// 2 to the longest name.
void appendPadded(std::string& out, std::string_view text, std::size_t width) {
  out.append(text.data(), text.size());
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// Collects the columns of an imported record, one at a time, refusing
// unknown and repeated names and, at the end, missing ones.
class RecordCollector {
 public:
  // Starts the column `name`; false with `error` when it is unknown or
  // already given.
  bool begin(std::string_view name, std::string& error) {
    if (name == kIdName) {
      if (m_seenId) return repeated(name, error);
      m_seenId = true;
      // The id is not in the column table, so it has no slot; m_currentIsId has to be tested
      // before m_current is used.
      m_current = nullptr;
      m_currentIsId = true;
      return true;
    }
    const std::string key(name);
    const CorvantSpace::BasicDataColumn* column = findBasicDataColumn(key.c_str());
    if (column == nullptr) {
      error = "unknown column " + quoteForMessage(name);
      return false;
    }
    // The distance from the start of the table serves as the index into both m_seen and the
    // record's values, so these arrays and the table must keep the same order and size.
    const std::size_t index = static_cast<std::size_t>(column - basicDataColumns());
    if (m_seen[index]) return repeated(name, error);
    m_seen[index] = true;
    m_current = column;
    m_currentIsId = false;
    return true;
  }

  // The current column's value as text (CSV).
  bool setText(std::string_view text, std::string& error) {
    if (m_currentIsId) {
      std::string reason;
      if (!parseIntegerText(text, m_record.id, reason)) {
        error = std::string(kIdName) + ": " + quoteForMessage(text) + " " + reason;
        return false;
      }
      m_record.hasId = true;
      return true;
    }
    return parseMemberValue(*m_current, text, slot(), error);
  }

  // The current column's value as a whole JSON number.
  bool setWhole(std::int64_t value, bool unsignedAboveInt64, std::string& error) {
    // The flag is tested first because value means nothing when it is set. The limits themselves
    // are accepted: 2147483647 passes, 2147483648 does not.
    const bool inIntRange = !unsignedAboveInt64 && value >= INT32_MIN && value <= INT32_MAX;
    if (m_currentIsId || m_current->isInteger()) {
      if (!inIntRange) {
        error = currentName() +
                ": the number is out of range for a 32-bit integer (-2147483648 to 2147483647)";
        return false;
      }
      if (m_currentIsId) {
        m_record.id = static_cast<int>(value);
        m_record.hasId = true;
      } else {
        slot().integer = static_cast<int>(value);
        // A slot's column pointer marks it as filled, so it is set only once the value has passed
        // its check.
        slot().column = m_current;
      }
      return true;
    }
    // A whole number for a real member: the nearest double, as strtod reads
    // the same digits.
    return setReal(static_cast<double>(value), error);
  }
  bool setUnsigned(std::uint64_t value, std::string& error) {
    // Only numbers above 9223372036854775807 take this branch, because the cast to int64 below
    // could not hold them. An integer column passes 0 with the flag set, which yields setWhole()'s
    // range error and stores nothing.
    if (value > static_cast<std::uint64_t>(INT64_MAX)) {
      if (m_currentIsId || m_current->isInteger()) return setWhole(0, true, error);
      return setReal(static_cast<double>(value), error);
    }
    return setWhole(static_cast<std::int64_t>(value), false, error);
  }

  // The current column's value as a JSON number with a fraction or an
  // exponent, `token` being its text.
  bool setFractional(const std::string& token, std::string& error) {
    // Any number written with a fraction or an exponent ends here for an integer column, even 2.0
    // or 1e2.
    if (m_currentIsId || m_current->isInteger()) {
      error = currentName() + ": " + token + " is not an integer";
      return false;
    }
    std::string reason;
    double value = 0.0;
    // Reads the number's own text and not the parser's double, so the error can quote the number
    // just as the file has it.
    if (!parseRealText(token, value, reason)) {
      error = currentName() + ": " + token + " " + reason;
      return false;
    }
    slot().column = m_current;
    slot().real = value;
    return true;
  }

  std::string currentName() const { return m_currentIsId ? kIdName : m_current->name; }

  // Every member given? Then hands the record to `out`.
  bool finish(ImportedRecord& out, std::string& error) const {
    // Collects every missing name before refusing, in table order, so one message tells the user
    // all of them. The id is optional and is not looked at here.
    std::string missing;
    std::size_t count = 0;
    for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
      if (m_seen[i]) continue;
      if (count++ > 0) missing += ", ";
      missing += basicDataColumns()[i].name;
    }
    if (count > 0) {
      error = (count == 1 ? "missing column " : "missing columns ") + missing;
      return false;
    }
    out = m_record;
    return true;
  }

 private:
  MemberValue& slot() {
    // Needs a current member: with the id current, m_current is null and the subtraction has no
    // meaning.
    return m_record.values[static_cast<std::size_t>(m_current - basicDataColumns())];
  }
  bool setReal(double value, std::string& error) {
    std::string reason;
    if (!checkStorableReal(value, reason)) {
      error = currentName() + ": the number " + reason;
      return false;
    }
    slot().column = m_current;
    slot().real = value;
    return true;
  }
  static bool repeated(std::string_view name, std::string& error) {
    error = "column " + quoteForMessage(name) + " given more than once";
    return false;
  }

  ImportedRecord m_record;
  // One flag per table column, set by begin(); it catches a repeated name at once and lets
  // finish() find the missing ones.
  std::array<bool, kBasicDataColumnCount> m_seen{};
  bool m_seenId = false;
  const CorvantSpace::BasicDataColumn* m_current = nullptr;
  bool m_currentIsId = false;
};

// Reads one flat JSON object of numbers into a RecordCollector; the first
// refusal stops the parse and keeps its reason.
class RecordSax final : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Keeps a reference, so the collector has to outlive this handler.
  explicit RecordSax(RecordCollector& collector) : m_collector(collector) {}

  const std::string& error() const { return m_error; }
  bool sawObject() const { return m_sawObject; }

  bool null() override { return notANumber("null"); }
  bool boolean(bool) override { return notANumber("true or false"); }
  bool number_integer(number_integer_t value) override {
    // At depth 0 no key has been read, so the collector has no current column; passing a bare
    // top-level number on would use a null column.
    if (!inMember()) return notAnObject();
    return m_collector.setWhole(value, false, m_error);
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (!inMember()) return notAnObject();
    return m_collector.setUnsigned(value, m_error);
  }
  bool number_float(number_float_t, const string_t& token) override {
    if (!inMember()) return notAnObject();
    return m_collector.setFractional(token, m_error);
  }
  bool string(string_t&) override { return notANumber("a string"); }
  bool binary(binary_t&) override { return notANumber("binary data"); }
  bool start_object(std::size_t) override {
    if (m_depth == 0) {
      m_depth = 1;
      m_sawObject = true;
      return true;
    }
    // Nested objects are refused, so the depth is only ever 0 or 1 and end_object() can simply
    // reset it to 0.
    return notANumber("an object");
  }
  // Each key is checked as it is read, which lets a repeated name be refused; a parsed json object
  // would keep just one of the two values. Returning false stops the parser before it reaches the
  // value.
  bool key(string_t& name) override { return m_collector.begin(name, m_error); }
  bool end_object() override {
    m_depth = 0;
    return true;
  }
  bool start_array(std::size_t) override {
    if (m_depth == 0) return notAnObject();
    return notANumber("an array");
  }
  // start_array() refuses at any depth, so no array is ever open to be ended; the interface still
  // demands the method.
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    // "[json.exception.parse_error.101] parse error at line 1, ..." without
    // the bracketed prefix.
    std::string_view what = ex.what();
    const std::size_t close = what.find("] ");
    if (what.size() > 0 && what[0] == '[' && close != std::string_view::npos) {
      what.remove_prefix(close + 2);
    }
    m_error = "malformed JSON: " + std::string(what);
    return false;
  }

 private:
  bool inMember() const { return m_depth == 1; }
  bool notAnObject() {
    m_error = "malformed JSON: expected one object of column names and numbers";
    return false;
  }
  bool notANumber(const char* what) {
    // Outside the object there is no current column to name, so this test has to come before
    // currentName().
    if (!inMember()) return notAnObject();
    m_error = m_collector.currentName() + ": expected a number, found " + what;
    return false;
  }

  RecordCollector& m_collector;
  std::string m_error;
  // 0 outside the object, 1 inside it.
  int m_depth = 0;
  bool m_sawObject = false;
};

// Splits CSV text into rows of fields. Empty lines at the end are dropped.
bool splitCsv(std::string_view text, std::vector<std::vector<std::string>>& rows, std::string& error) {
  // These bytes are the UTF-8 byte order mark that some programs put at the start of a file. Left
  // in, they would become part of the first column's name, which would then be unknown.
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
      // Remembered because line moves on inside a quoted field; the message for an unclosed quote
      // should name the line where it opened, not the end of the file.
      const std::size_t startLine = line;
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == '"') {
          // A doubled quote stands for one quote character and does not end the field: "a""b" in
          // the file gives a"b.
          if (i + 1 < n && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        // A line feed inside quotes belongs to the field but still counts as a line, which keeps
        // later line numbers right.
        if (text[i] == '\n') ++line;
        field += text[i++];
      }
      if (!closed) {
        error = "malformed CSV: a quoted field opened on line " + std::to_string(startLine) +
                " is never closed";
        return false;
      }
      // After the closing quote only a comma, a line end or the end of the text may follow, so
      // "1"2 is refused and not read as 12.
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
      // The loop ends with the text, so the empty field after a final comma has to be added here:
      // "1,2," gives three fields. Before a line end the next pass adds it.
      if (i == n) row.emplace_back();  // a last, empty field
      continue;
    }
    rows.push_back(std::move(row));
    // A moved-from vector has no promised content, so it is emptied before the next row uses it.
    row.clear();
    if (i < n && !endOfLine()) return false;
  }
  // Only a text that ends right after a comma leaves a row pending, since that path skips the push
  // in the loop. The loop below then drops lines that are a single empty field: "id\n5\n\n" is cut
  // into three rows and keeps two.
  if (!row.empty()) rows.push_back(std::move(row));
  while (!rows.empty() && rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
  return true;
}

}  // namespace

std::string formatText(const BasicDataDAO& record) {
  const std::size_t nameWidth = longestNameLength() + 2;
  constexpr std::size_t kTypeWidth = 9;  // "integer" and two spaces
  std::string out;
  // Only an estimate to spare reallocations; a longer text still fits, as the string grows.
  out.reserve((nameWidth + kTypeWidth + 24) * (kBasicDataColumnCount + 1));
  appendPadded(out, kIdName, nameWidth);
  appendPadded(out, "integer", kTypeWidth);
  out += StringHelper::int2String(record.id);
  out += '\n';
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const auto& column = basicDataColumns()[i];
    appendPadded(out, column.name, nameWidth);
    appendPadded(out, typeName(column), kTypeWidth);
    out += memberText(record, column);
    out += '\n';
  }
  return out;
}

std::string formatJson(const BasicDataDAO& record) {
  std::string out;
  out.reserve(64 * (kBasicDataColumnCount + 1));
  out += "{\n  \"";
  out += kIdName;
  out += "\": ";
  out += StringHelper::int2String(record.id);
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const auto& column = basicDataColumns()[i];
    out += ",\n  \"";
    out += column.name;  // plain identifiers: nothing to escape
    out += "\": ";
    // JSON has no way to write an infinity or a NaN, and their printed text would make the whole
    // document malformed. RecordSax refuses null with a message naming the column.
    if (!column.isInteger() && !std::isfinite(record.*(column.realMember))) {
      out += "null";
    } else {
      out += memberText(record, column);  // "%.15g" text is a JSON number
    }
  }
  out += "\n}\n";
  return out;
}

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
  // No field is quoted, which holds as long as names and number texts contain no comma, quote or
  // line end. The two lines are the header and single row that parseCsvRecord() expects.
  return header + '\n' + row + '\n';
}

std::string formatFields() {
  const std::size_t nameWidth = longestNameLength() + 2;
  std::string out;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const auto& column = basicDataColumns()[i];
    appendPadded(out, column.name, nameWidth);
    // The type comes last on the line and so needs no padding.
    out += typeName(column);
    out += '\n';
  }
  return out;
}

bool parseJsonRecord(const std::string& text, ImportedRecord& out, std::string& error) {
  RecordCollector collector;
  RecordSax sax(collector);
  // Strict parsing refuses anything but white space after the object's closing brace, so a second
  // object in the text is an error.
  const bool parsed = nlohmann::json::sax_parse(text, &sax, nlohmann::json::input_format_t::json,
                                                /*strict=*/true, /*ignore_comments=*/false);
  if (!parsed) {
    // A refusal by a callback has already put its own reason in the handler; the general text
    // serves only when there is none.
    error = sax.error().empty() ? "malformed JSON" : sax.error();
    return false;
  }
  if (!sax.sawObject()) {
    error = "malformed JSON: expected one object of column names and numbers";
    return false;
  }
  // An empty object parses well and is refused here, with every member listed as missing.
  return collector.finish(out, error);
}

bool parseCsvRecord(const std::string& text, ImportedRecord& out, std::string& error) {
  std::vector<std::vector<std::string>> rows;
  if (!splitCsv(text, rows, error)) return false;
  // Counted after the empty lines at the end are gone, so a final line break or blank lines do no
  // harm, but a blank line between header and values counts as a row.
  if (rows.size() != 2) {
    error = "malformed CSV: expected a header line and one row of values, found " +
            std::to_string(rows.size()) + (rows.size() == 1 ? " line" : " lines");
    return false;
  }
  const auto& header = rows[0];
  const auto& values = rows[1];
  // Checked before the loops because they use one index for both rows; a shorter row of values
  // would be read past its end.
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
  // A fresh collector is needed, because the first has marked each name as seen and would refuse
  // them all as repeated.
  RecordCollector filler;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (!filler.begin(header[i], error) || !filler.setText(values[i], error)) return false;
  }
  return filler.finish(out, error);
}

}  // namespace basicdata_tool
