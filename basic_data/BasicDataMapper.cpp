#include "basic_data/BasicDataMapper.h"

#include <cmath>
#include <memory>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "string_helper/StringHelper.h"

namespace CorvantSpace {

namespace {

// The text of a real member: its 15 significant digits. The four largest
// finite magnitudes have a 15-digit text above the largest double, which
// would read back as infinity; they are written as the largest 15-digit text
// that reads back finite, so that a finite value stays finite.
constexpr double kLargestFinite15Digits = 1.79769313486231e308;

std::string realText(double value) {
  if (std::isfinite(value) && std::fabs(value) > kLargestFinite15Digits) {
    return value < 0 ? "-1.79769313486231e+308" : "1.79769313486231e+308";
  }
  return StringHelper::doubleTostring(value);
}

}  // namespace

BasicDataMapper::BasicDataMapper() { m_tableName = kBasicDataTableName; }

int BasicDataMapper::daoToRecord(TableRecord& record, DAO* dao) {
  const BasicDataDAO* data = dynamic_cast<const BasicDataDAO*>(dao);
  if (!data) return 1;
  record.tableName = m_tableName;
  record.columnCount = static_cast<int>(kBasicDataColumnCount);
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    record.columnNames[i] = column.name;
    record.columnTypes[i] = column.typeCode;
    record.columnValues[i] = column.isInteger() ? StringHelper::int2String(data->*column.intMember)
                                                : realText(data->*column.realMember);
  }
  return 0;
}

DAO* BasicDataMapper::recordToDAO(TableRecord& record) {
  auto data = std::make_unique<BasicDataDAO>();
  data->id = StringHelper::string2int(record.getColumnValue("id"));
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    std::string text = record.getColumnValue(column.name);
    if (column.isInteger()) {
      data.get()->*column.intMember = StringHelper::string2int(std::move(text));
    } else {
      data.get()->*column.realMember = StringHelper::stringTodouble(std::move(text));
    }
  }
  return data.release();
}

}  // namespace CorvantSpace
