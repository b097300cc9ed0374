/*
 * Builds an ImportedRecord column by column. begin() resolves a name and makes it the current
 * column, one of the set methods then stores that column's value, and finish() checks which
 * members came and copies the record out. The set methods rely on a begin() that succeeded: before
 * the first one there is no current column to look at. A false answer leaves its reason in error,
 * and the caller is expected to stop there.
 */
#include "tools/basicdata/RecordCollector.h"

#include <cstdint>
#include <cstring>

namespace CorvantSpace {
namespace tool {

bool RecordCollector::begin(std::string_view name, std::string& error) {
  if (name == kIdName) {
    if (m_seenId) return repeated(name, error);
    m_seenId = true;
    m_current = nullptr;
    m_currentIsId = true;
    return true;
  }
  // The whole name, every byte: "CAWL_49\0junk" is no member.
  const std::string key(name);
  const BasicDataColumn* column = findBasicDataColumn(key.c_str());
  if (column == nullptr || std::strlen(column->name) != name.size()) {
    error = "unknown column " + quoteForMessage(name) + suggestMember(name);
    return false;
  }
  // The position in the column table is also the index into m_seen and the record's values, so the
  // lookup has to return a pointer into that same table.
  const std::size_t index = static_cast<std::size_t>(column - basicDataColumns());
  if (m_seen[index]) return repeated(name, error);
  // Marked at the name, before a value arrives: finish() counts names, not stored values.
  m_seen[index] = true;
  m_current = column;
  m_currentIsId = false;
  return true;
}

bool RecordCollector::setText(std::string_view text, std::string& error) {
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

bool RecordCollector::setWhole(std::int64_t value, bool unsignedAboveInt64, std::string& error) {
  const bool inIntRange = !unsignedAboveInt64 && value >= INT32_MIN && value <= INT32_MAX;
  if (m_currentIsId || m_current->isInteger()) {
    if (!inIntRange) {
      error = currentName() + ": the number is out of range for a 32-bit integer (-2147483648 to 2147483647)";
      return false;
    }
    if (m_currentIsId) {
      m_record.id = static_cast<int>(value);
      m_record.hasId = true;
    } else {
      slot().integer = static_cast<int>(value);
      slot().column = m_current;
    }
    return true;
  }
  // A whole number for a real member: the nearest double, as strtod reads
  // the same digits.
  return setReal(static_cast<double>(value), error);
}

bool RecordCollector::setUnsigned(std::uint64_t value, std::string& error) {
  if (value > static_cast<std::uint64_t>(INT64_MAX)) {
    // The 0 is only a placeholder; the flag makes setWhole() refuse the number as out of range.
    // For a real member 9223372036854775808 is stored as a double instead, since it doesn't fit in
    // int64.
    if (m_currentIsId || m_current->isInteger()) return setWhole(0, true, error);
    return setReal(static_cast<double>(value), error);
  }
  return setWhole(static_cast<std::int64_t>(value), false, error);
}

bool RecordCollector::setFractional(const std::string& token, std::string& error) {
  // The form of the number decides, not its value: 2.0 is refused for an integer member although
  // it is whole.
  if (m_currentIsId || m_current->isInteger()) {
    error = currentName() + ": " + token + " is not an integer";
    return false;
  }
  std::string reason;
  double value = 0.0;
  if (!parseRealText(token, value, reason)) {
    error = currentName() + ": " + token + " " + reason;
    return false;
  }
  slot().column = m_current;
  slot().real = value;
  return true;
}

std::string RecordCollector::currentName() const { return m_currentIsId ? kIdName : m_current->name; }

bool RecordCollector::finish(ImportedRecord& out, std::string& error, bool partial) const {
  // An id alone is not enough, since m_seenId is not consulted: a partial file with just an id
  // ends in the error below.
  if (partial) {
    for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
      if (m_seen[i]) {
        out = m_record;
        return true;
      }
    }
    error = "no member columns (a partial import needs at least one)";
    return false;
  }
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

// Valid only while a member is current; for the id m_current is null and there is no slot.
MemberValue& RecordCollector::slot() {
  return m_record.values[static_cast<std::size_t>(m_current - basicDataColumns())];
}

bool RecordCollector::setReal(double value, std::string& error) {
  std::string reason;
  if (!checkStorableReal(value, reason)) {
    error = currentName() + ": the number " + reason;
    return false;
  }
  slot().column = m_current;
  slot().real = value;
  return true;
}

bool RecordCollector::repeated(std::string_view name, std::string& error) {
  error = "column " + quoteForMessage(name) + " given more than once";
  return false;
}

}  // namespace tool
}  // namespace CorvantSpace
