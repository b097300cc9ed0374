#include "basic_data/BasicDataMapper.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "common/slot_text.h"
#include "string_helper/double_reader.h"
#include "string_helper/fifteen_digit_text.h"
#include "string_helper/integer_reader.h"
#include "string_helper/integer_text.h"

// The value texts are those of StringHelper's int2String / doubleTostring
// and are read as string2int / stringTodouble read them; the mapper calls
// the same code directly, writing into the slots' own strings (which keep
// their room from one save to the next) and reading the slots in place.

namespace CorvantSpace {

namespace {

// The four largest finite magnitudes have a 15-digit text above the largest
// double, which would read back as infinity; they are written as the
// largest 15-digit text that reads back finite, so that a finite value
// stays finite.
constexpr double kLargestFinite15Digits = 1.79769313486231e308;

// The text of a real member (its 15 significant digits) at buffer; returns
// its end.
char* writeRealMemberText(double value, char* buffer) {
  if (std::isfinite(value) && std::fabs(value) > kLargestFinite15Digits) {
    const char* text = value < 0 ? "-1.79769313486231e+308" : "1.79769313486231e+308";
    const std::size_t length = std::strlen(text);
    std::memcpy(buffer, text, length);
    return buffer + length;
  }
  return internal::writeFifteenDigitText(value, buffer);
}

// The lengths of the 44 column names, in the column table's order.
const std::size_t* columnNameLengths() {
  static const struct Lengths {
    std::size_t of[kBasicDataColumnCount];
    Lengths() : of() {
      for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) of[i] = std::strlen(basicDataColumns()[i].name);
    }
  } lengths;
  return lengths.of;
}

bool sameName(const std::string& slotName, const char* name, std::size_t length) {
  return slotName.size() == length && std::memcmp(slotName.data(), name, length) == 0;
}

// The value text of the column `name`, as getColumnValue finds it: the
// first slot of that name; nullptr (for "") when there is none.
const std::string* columnText(const TableRecord& record, const char* name) {
  const std::size_t length = std::strlen(name);
  for (int i = 0; i < TableRecord::kMaxColumns; ++i) {
    if (sameName(record.columnNames[i], name, length)) return &record.columnValues[i];
  }
  return nullptr;
}

// Whether the row holds "id" and the 44 columns in slots 0 to 44, in the
// column table's order, as a row read from a table this mapper made does.
// Those names differ from each other, so each is then the first slot of its
// name, the one getColumnValue would find.
bool inTableOrder(const TableRecord& record) {
  if (!sameName(record.columnNames[0], "id", 2)) return false;
  const BasicDataColumn* columns = basicDataColumns();
  const std::size_t* lengths = columnNameLengths();
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    if (!sameName(record.columnNames[i + 1], columns[i].name, lengths[i])) return false;
  }
  return true;
}

int intOf(const std::string* text) {
  return text ? internal::readInt32(text->data(), text->data() + text->size()) : 0;
}

double doubleOf(const std::string* text) {
  return text ? internal::readDouble(text->data(), text->data() + text->size()) : 0.0;
}

}  // namespace

BasicDataMapper::BasicDataMapper() { m_tableName = kBasicDataTableName; }

int BasicDataMapper::daoToRecord(TableRecord& record, DAO* dao) {
  const BasicDataDAO* data = dynamic_cast<const BasicDataDAO*>(dao);
  if (!data) return 1;
  record.tableName = m_tableName;
  record.columnCount = static_cast<int>(kBasicDataColumnCount);
  char buffer[internal::kFifteenDigitTextCapacity];
  static_assert(internal::kFifteenDigitTextCapacity >= internal::kIntegerTextCapacity, "one buffer for both");
  const BasicDataColumn* columns = basicDataColumns();
  const std::size_t* lengths = columnNameLengths();
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = columns[i];
    if (!sameName(record.columnNames[i], column.name, lengths[i])) {
      internal::assignSlotText(record.columnNames[i], column.name, lengths[i]);
    }
    record.columnTypes[i] = column.typeCode;
    if (column.isInteger()) {
      const char* begin = internal::writeIntegerText(data->*column.intMember, buffer);
      const char* end = buffer + internal::kIntegerTextCapacity;
      internal::assignSlotText(record.columnValues[i], begin, static_cast<std::size_t>(end - begin));
    } else {
      const char* end = writeRealMemberText(data->*column.realMember, buffer);
      internal::assignSlotText(record.columnValues[i], buffer, static_cast<std::size_t>(end - buffer));
    }
  }
  return 0;
}

DAO* BasicDataMapper::recordToDAO(TableRecord& record) {
  auto data = std::make_unique<BasicDataDAO>();
  const bool ordered = inTableOrder(record);  // then slot i + 1 holds column i
  data->id = intOf(ordered ? &record.columnValues[0] : columnText(record, "id"));
  const BasicDataColumn* columns = basicDataColumns();
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = columns[i];
    const std::string* text = ordered ? &record.columnValues[i + 1] : columnText(record, column.name);
    if (column.isInteger()) {
      data.get()->*column.intMember = intOf(text);
    } else {
      data.get()->*column.realMember = doubleOf(text);
    }
  }
  return data.release();
}

}  // namespace CorvantSpace
