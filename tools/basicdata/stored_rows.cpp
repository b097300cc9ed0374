/*
 * Reads the basic-data table through the framework's finder and notes, beside each row, the column
 * values that its record cannot keep unchanged. readStoredRows registers a record class private to
 * this code and asks the finder for that class by name. The class's mapper lets the basic-data
 * mapper build the values, then compares the row's raw types and texts with what the members can
 * hold. The notes travel inside the record object until readStoredRows moves them out beside a
 * plain copy. Registration has to come before the search, and the notes point into the column
 * catalogue without owning their columns.
 */
#include "tools/basicdata/stored_rows.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <typeinfo>

#include "basic_data/BasicDataMapper.h"
#include "framework/DAOFinder.h"
#include "framework/DAORegistry.h"
#include "framework/Mapper.h"

namespace CorvantSpace {
namespace tool {
namespace {

constexpr const char* kInspectedClassName = "basicdata.InspectedBasicData";

// Whether `text`, stored with type code `type` in `column`, is a number that
// the record keeps as it is: an integer within 32 bits for an integer
// member; a real (a NaN included, however the store keeps one) or an
// integer that a double holds exactly, for a real member.
bool keepsAsItIs(const BasicDataColumn& column, int type, const std::string& text) {
  if (type == kColumnReal) return !column.isInteger();
  if (type != kColumnInteger) return false;
  // strtoll reports overflow through errno, so it is cleared first; the end pointer refuses empty
  // text and trailing characters, as in "12x".
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0') return false;
  if (column.isInteger()) return value >= INT32_MIN && value <= INT32_MAX;
  // Past 2^53 a double can no longer hold each integer: 2^53 + 1 would come back as 2^53.
  constexpr long long kExactInDouble = 1LL << 53;
  return value >= -kExactInDouble && value <= kExactInDouble;
}

std::string showStored(int type, const std::string& text) {
  switch (type) {
    case kColumnNull:
      return "NULL";
    case kColumnBlob:
      return "a blob of " + std::to_string(text.size()) + (text.size() == 1 ? " byte" : " bytes");
    case kColumnText:
      return quoteForMessage(text);
    default:
      return text;
  }
}

// A basic-data record that remembers which columns held foreign values.
class InspectedBasicData : public BasicDataDAO {
 public:
  static DAO* create() { return new InspectedBasicData(); }
  Mapper* createMapper() override;

  std::vector<ForeignValue> foreign;
};

class InspectingMapper : public BasicDataMapper {
 public:
  DAO* recordToDAO(TableRecord& row) override {
    std::unique_ptr<DAO> plain(BasicDataMapper::recordToDAO(row));
    auto* values = dynamic_cast<BasicDataDAO*>(plain.get());
    if (values == nullptr) return nullptr;
    auto inspected = std::make_unique<InspectedBasicData>();
    static_cast<BasicDataDAO&>(*inspected) = *values;
    // Clamped so that a row reporting more columns than the arrays hold is not read past their
    // end.
    const int used = row.columnCount < TableRecord::kMaxColumns ? row.columnCount : TableRecord::kMaxColumns;
    for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
      const BasicDataColumn& column = basicDataColumns()[i];
      for (int slot = 0; slot < used; ++slot) {
        if (row.columnNames[slot] != column.name) continue;
        if (!keepsAsItIs(column, row.columnTypes[slot], row.columnValues[slot])) {
          inspected->foreign.push_back({&column, showStored(row.columnTypes[slot], row.columnValues[slot])});
        }
        break;
      }
    }
    return inspected.release();
  }
};

Mapper* InspectedBasicData::createMapper() { return new InspectingMapper(); }

void registerInspectedClass() {
  static const bool registered = DAORegistry::instance().add(kInspectedClassName, &InspectedBasicData::create,
                                                             typeid(InspectedBasicData));
  (void)registered;
}

}  // namespace

std::string describeForeignValues(const std::vector<ForeignValue>& values) {
  std::string list;
  for (const ForeignValue& value : values) {
    if (!list.empty()) list += ", ";
    list += std::string(value.column->name) + " (" + value.shown + ")";
  }
  return list;
}

ResultMsg readStoredRows(std::vector<StoredRow>& rows) {
  rows.clear();
  registerInspectedClass();
  std::list<DAO*> found;
  DAOFinder finder;
  ResultMsg result = finder.findAll(kInspectedClassName, found, nullptr);
  for (DAO* dao : found) {
    // Takes ownership before the checks below, so a skipped record is deleted too.
    std::unique_ptr<DAO> owned(dao);
    auto* inspected = dynamic_cast<InspectedBasicData*>(dao);
    if (inspected == nullptr || !result.ok()) continue;
    StoredRow row;
    // A plain BasicDataDAO: the assignment copies the base part alone, so the inspecting mapper
    // does not follow the record to callers.
    row.record = std::make_unique<BasicDataDAO>();
    *row.record = *inspected;
    row.foreign = std::move(inspected->foreign);
    rows.push_back(std::move(row));
  }
  if (!result.ok()) rows.clear();
  return result;
}

}  // namespace tool
}  // namespace CorvantSpace
