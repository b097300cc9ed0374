// Strict reading of value texts for the basicdata tool.
//
// Values come from the command line, JSON and CSV files. Everything here is
// all or nothing: a text is either wholly a number that fits its member, or
// it is refused with a message that says why. An accepted real text gives the
// same double that StringHelper::stringTodouble gives for it.
#ifndef CORVANT_TOOLS_BASICDATA_VALUE_TEXT_H
#define CORVANT_TOOLS_BASICDATA_VALUE_TEXT_H

#include <string>
#include <string_view>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"

namespace CorvantSpace {
namespace tool {

// The name of the record's id in every form ("id"); not a member.
constexpr const char* kIdName = "id";

// One checked value for one column.
struct MemberValue {
  const BasicDataColumn* column = nullptr;
  int integer = 0;    // when column->isInteger()
  double real = 0.0;  // otherwise
};

// A decimal integer: optional sign, then digits only, within -2147483648 to
// 2147483647. On refusal returns false and puts the reason in `error`
// ("is not a number", "is not an integer", "is out of range ...").
[[nodiscard]] bool parseIntegerText(std::string_view text, int& value, std::string& error);

// A decimal real as strtod reads it, but the whole text and nothing else:
// optional sign, digits with at most one ".", at least one digit, then
// optionally "e" or "E", an optional sign and digits. No white space, no
// hexadecimal, no "inf" or "nan". The value must be storable (see
// checkStorableReal). On refusal returns false with the reason in `error`.
[[nodiscard]] bool parseRealText(std::string_view text, double& value, std::string& error);

// Whether `value` can be stored and read back: finite, and its 15-digit text
// (StringHelper::doubleTostring) reads back finite. The four largest finite
// magnitudes round to "1.79769313486232e+308", which reads back as an
// infinity, so they are refused.
[[nodiscard]] bool checkStorableReal(double value, std::string& error);

// parseIntegerText or parseRealText by the column's type. The error names
// the column and quotes the text: "CLPP_1: \"abc\" is not a number".
[[nodiscard]] bool parseMemberValue(const BasicDataColumn& column, std::string_view text, MemberValue& out,
                      std::string& error);

// Writes `value` into its member of `record`.
void applyValue(BasicDataDAO& record, const MemberValue& value);

// The text of one member as the table holds it: int2String or doubleTostring.
std::string memberText(const BasicDataDAO& record, const BasicDataColumn& column);

// "integer" or "real".
const char* typeName(const BasicDataColumn& column);

// " (did you mean NAME?)" with the member nearest to `name` (letter case
// ignored, or a small typing slip), or " (run 'basicdata fields' for the
// list)" when none is near.
std::string suggestMember(std::string_view name);

// `text` in double quotes, with control bytes, quotes and backslashes
// escaped, cut after 60 bytes: for messages about input.
std::string quoteForMessage(std::string_view text);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_VALUE_TEXT_H
