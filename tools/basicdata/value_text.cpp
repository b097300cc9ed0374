/*
 * Turns untrusted text into checked numbers and moves them in and out of records. parseMemberValue
 * picks the integer or real parser by column type, and its MemberValue then goes to applyValue,
 * which writes through the column's member pointer. Reals pass a hand-written grammar, then
 * from_chars, then a round trip through the stored text form. The parsers return a bare reason;
 * parseMemberValue adds the column name and the quoted input. Outputs are assigned only after the
 * last check, so a refusal leaves them unchanged.
 */
#include "tools/basicdata/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include <vector>

#include "common/ascii.h"
#include "tools/basicdata/name_suggestion.h"
#include "string_helper/StringHelper.h"

namespace CorvantSpace {
namespace tool {
namespace {

using internal::asciiToLower;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the text, after an optional sign, begins with "inf" or "nan" in
// either case: the forms strtod reads as an infinity or a not-a-number.
bool looksNonFinite(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // i is at most the size, so the unsigned subtraction cannot wrap.
  if (text.size() - i < 3) return false;
  const char a = asciiToLower(text[i]);
  const char b = asciiToLower(text[i + 1]);
  const char c = asciiToLower(text[i + 2]);
  return (a == 'i' && b == 'n' && c == 'f') || (a == 'n' && b == 'a' && c == 'n');
}

// The decimal real grammar; true when `text` is wholly one such number.
bool isDecimalReal(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point together, so "5." and ".5" pass while "." and "+" do
  // not.
  std::size_t digits = 0;
  while (i < n && isDigit(text[i])) {
    ++i;
    ++digits;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i])) {
      ++i;
      ++digits;
    }
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < n && isDigit(text[i])) {
      ++i;
      ++expDigits;
    }
    // An exponent mark needs a digit after it: "1e" and "1e+" are refused.
    if (expDigits == 0) return false;
  }
  return i == n;
}

// Only chooses the wording for a text already refused; matching is by prefix, so "info" also gets
// the NaN and infinity message.
const char* notANumberReason(std::string_view text) {
  return looksNonFinite(text) ? "is not a finite number (NaN and infinity are not accepted)"
                              : "is not a number";
}

}  // namespace

std::string suggestMember(std::string_view name) {
  std::vector<std::string_view> names;
  names.reserve(kBasicDataColumnCount);
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) names.emplace_back(basicDataColumns()[i].name);
  const std::string_view near = nearestName(name, names);
  if (near.empty()) return " (run 'basicdata fields' for the list)";
  return " (did you mean " + std::string(near) + "?)";
}

std::string quoteForMessage(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  constexpr std::size_t kLimit = 60;
  std::string out;
  out.reserve(text.size() < kLimit ? text.size() + 2 : kLimit + 5);
  out += '"';
  for (std::size_t i = 0; i < text.size() && i < kLimit; ++i) {
    // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and be
    // taken for control bytes, giving a bad kHex index.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      // High half first: byte 0x1F is written as \x1F.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  // The dots stand outside the closing quote, so they cannot be mistaken for input.
  if (text.size() > kLimit) out += "...";
  return out;
}

bool parseIntegerText(std::string_view text, int& value, std::string& error) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Catches an empty text and a lone sign, which the digit loop would otherwise accept as 0.
  if (i == n) {
    error = notANumberReason(text);
    return false;
  }
  // The magnitude, held up to just beyond the 32-bit range.
  constexpr std::int64_t kCap = std::int64_t{1} << 32;
  std::int64_t magnitude = 0;
  for (std::size_t j = i; j < n; ++j) {
    if (!isDigit(text[j])) {
      error = isDecimalReal(text) ? "is not an integer" : notANumberReason(text);
      return false;
    }
    // Growth stops once kCap is reached, so the magnitude stays below 43 billion and cannot
    // overflow 64 bits. The loop still runs on, so a stray letter after many digits is reported as
    // not a number, not as out of range.
    if (magnitude < kCap) magnitude = magnitude * 10 + (text[j] - '0');
  }
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  // Compared after the sign is applied: -2147483648 passes, 2147483648 does not.
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) {
    error = "is out of range for a 32-bit integer (-2147483648 to 2147483647)";
    return false;
  }
  value = static_cast<int>(signedValue);
  return true;
}

bool checkStorableReal(double value, std::string& error) {
  if (!std::isfinite(value)) {
    error = "is not a finite number (NaN and infinity are not accepted)";
    return false;
  }
  const double stored =
      StringHelper::stringTodouble(StringHelper::doubleTostring(value));
  if (!std::isfinite(stored)) {
    error = "is out of range: its 15-digit text would read back as an infinity";
    return false;
  }
  return true;
}

bool parseRealText(std::string_view text, double& value, std::string& error) {
  // Must come first: it guarantees at least one digit, so *first below is readable, and it keeps
  // out "inf" and "nan", which from_chars would accept.
  if (!isDecimalReal(text)) {
    error = notANumberReason(text);
    return false;
  }
  // from_chars takes no "+"; the grammar above allows one.
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;
  double parsed = 0.0;
  const std::from_chars_result result = std::from_chars(first, last, parsed, std::chars_format::general);
  // On overflow, as with "1e999", from_chars leaves parsed at 0.0, which checkStorableReal would
  // accept, so the error code has to be tested before the value.
  if (result.ec == std::errc::result_out_of_range) {
    error = "is out of range for a 64-bit real";
    return false;
  }
  if (result.ec != std::errc() || result.ptr != last) {
    error = "is not a number";
    return false;
  }
  if (!checkStorableReal(parsed, error)) return false;
  value = parsed;
  return true;
}

bool parseMemberValue(const BasicDataColumn& column, std::string_view text, MemberValue& out,
                      std::string& error) {
  std::string reason;
  MemberValue parsed;
  // Keeps a pointer, not a copy, so the column must outlive the MemberValue.
  parsed.column = &column;
  const bool ok = column.isInteger() ? parseIntegerText(text, parsed.integer, reason)
                                     : parseRealText(text, parsed.real, reason);
  if (!ok) {
    error = std::string(column.name) + ": " + quoteForMessage(text) + " " + reason;
    return false;
  }
  out = parsed;
  return true;
}

void applyValue(BasicDataDAO& record, const MemberValue& value) {
  // value.column must be set; a default-constructed MemberValue holds null here.
  if (value.column->isInteger()) {
    record.*(value.column->intMember) = value.integer;
  } else {
    record.*(value.column->realMember) = value.real;
  }
}

std::string memberText(const BasicDataDAO& record, const BasicDataColumn& column) {
  return column.isInteger() ? StringHelper::int2String(record.*(column.intMember))
                            : StringHelper::doubleTostring(record.*(column.realMember));
}

const char* typeName(const BasicDataColumn& column) { return column.isInteger() ? "integer" : "real"; }

}  // namespace tool
}  // namespace CorvantSpace
