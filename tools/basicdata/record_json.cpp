/*
 * Writes a record as one flat JSON object and reads such an object back. parseJsonRecord runs the
 * nlohmann parser with RecordSax as its receiver: key begins a column in the RecordCollector, the
 * number event after it sets the value, and finish gives the result once the whole text is read. A
 * callback that returns false stops the parse, with the reason left in m_error.
 */
#include "tools/basicdata/record_json.h"

#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "string_helper/StringHelper.h"

namespace CorvantSpace {
namespace tool {
namespace {

// Reads one flat JSON object of numbers into a RecordCollector; the first
// refusal stops the parse and keeps its reason.
class RecordSax final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit RecordSax(RecordCollector& collector) : m_collector(collector) {}

  const std::string& error() const { return m_error; }
  bool sawObject() const { return m_sawObject; }

  bool null() override { return notANumber("null"); }
  bool boolean(bool) override { return notANumber("true or false"); }
  // The parser sends whole numbers with a minus sign here and the others to number_unsigned: -5
  // comes here, 5 goes there. One too large for 64 bits arrives at number_float.
  bool number_integer(number_integer_t value) override {
    if (!inMember()) return notAnObject();
    return m_collector.setWhole(value, false, m_error);
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (!inMember()) return notAnObject();
    return m_collector.setUnsigned(value, m_error);
  }
  // Passes on the number's text as written in the file, not the double, which may already be
  // rounded.
  bool number_float(number_float_t, const string_t& token) override {
    if (!inMember()) return notAnObject();
    return m_collector.setFractional(token, m_error);
  }
  bool string(string_t&) override { return notANumber("a string"); }
  bool binary(binary_t&) override { return notANumber("binary data"); }
  // Only the outermost object is accepted, so m_depth is never more than 1 and key needs no check
  // of its own.
  bool start_object(std::size_t) override {
    if (m_depth == 0) {
      m_depth = 1;
      m_sawObject = true;
      return true;
    }
    return notANumber("an object");
  }
  bool key(string_t& name) override { return m_collector.begin(name, m_error); }
  bool end_object() override {
    m_depth = 0;
    return true;
  }
  bool start_array(std::size_t) override {
    if (m_depth == 0) return notAnObject();
    return notANumber("an array");
  }
  // Not reached, since start_array refuses every array, but the base class requires it.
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
    // The depth comes first: outside the object no key has been read, so there is no current
    // column to name in the message.
    if (!inMember()) return notAnObject();
    m_error = m_collector.currentName() + ": expected a number, found " + what;
    return false;
  }

  RecordCollector& m_collector;
  std::string m_error;
  int m_depth = 0;
  bool m_sawObject = false;
};

}  // namespace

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
    // JSON has no NaN or infinity, so null takes their place; on reading, null is refused as not a
    // number. isInteger() is asked first because realMember is read only for the other columns.
    if (!column.isInteger() && !std::isfinite(record.*(column.realMember))) {
      out += "null";
    } else {
      out += memberText(record, column);  // "%.15g" text is a JSON number
    }
  }
  out += "\n}\n";
  return out;
}

bool parseJsonRecord(const std::string& text, ImportedRecord& out, std::string& error, bool partial) {
  RecordCollector collector;
  RecordSax sax(collector);
  const bool parsed = nlohmann::json::sax_parse(text, &sax, nlohmann::json::input_format_t::json,
                                                /*strict=*/true, /*ignore_comments=*/false);
  if (!parsed) {
    error = sax.error().empty() ? "malformed JSON" : sax.error();
    return false;
  }
  if (!sax.sawObject()) {
    error = "malformed JSON: expected one object of column names and numbers";
    return false;
  }
  return collector.finish(out, error, partial);
}

}  // namespace tool
}  // namespace CorvantSpace
