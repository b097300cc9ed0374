#include "basic_data/BasicDataMapper.h"

#include <memory>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "string_helper/StringHelper.h"

namespace CorvantSpace {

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
                                                : StringHelper::doubleTostring(data->*column.realMember);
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
