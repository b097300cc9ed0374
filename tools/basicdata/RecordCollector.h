// Gathers a record read from a file (JSON or CSV), one column at a time,
// with the checks that both file forms share: names are whole and exact,
// each member comes once, and every value fits its member.
#ifndef CORVANT_TOOLS_BASICDATA_RECORDCOLLECTOR_H
#define CORVANT_TOOLS_BASICDATA_RECORDCOLLECTOR_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/basicdata/value_text.h"

namespace CorvantSpace {
namespace tool {

// A record read from a file: the members it gave (all 44 unless it was read
// as partial; a member not given has a null column), and the id when the
// file gave one.
struct ImportedRecord {
  std::array<MemberValue, kBasicDataColumnCount> values{};
  bool hasId = false;
  int id = 0;
};

class RecordCollector {
 public:
  // Starts the column `name`; false with `error` when it is unknown or
  // already given.
  [[nodiscard]] bool begin(std::string_view name, std::string& error);

  // The current column's value as text (CSV).
  [[nodiscard]] bool setText(std::string_view text, std::string& error);
  // The current column's value as a whole JSON number; `unsignedAboveInt64`
  // when the number is above the 64-bit signed range (`value` then unused).
  [[nodiscard]] bool setWhole(std::int64_t value, bool unsignedAboveInt64, std::string& error);
  [[nodiscard]] bool setUnsigned(std::uint64_t value, std::string& error);
  // The current column's value as a JSON number with a fraction or an
  // exponent, `token` being its text.
  [[nodiscard]] bool setFractional(const std::string& token, std::string& error);

  // The current column's name, for messages.
  std::string currentName() const;

  // Every member given (with `partial`: at least one)? Then hands the
  // record to `out`; otherwise false with the missing names in `error`.
  [[nodiscard]] bool finish(ImportedRecord& out, std::string& error, bool partial = false) const;

 private:
  MemberValue& slot();
  [[nodiscard]] bool setReal(double value, std::string& error);
  [[nodiscard]] static bool repeated(std::string_view name, std::string& error);

  ImportedRecord m_record;
  std::array<bool, kBasicDataColumnCount> m_seen{};
  bool m_seenId = false;
  const BasicDataColumn* m_current = nullptr;
  bool m_currentIsId = false;
};

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_RECORDCOLLECTOR_H
