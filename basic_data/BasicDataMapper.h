// BasicDataMapper: BasicDataDAO to and from a row of "T_BasicData_1".
#ifndef CORVANT_BASIC_DATA_BASICDATAMAPPER_H
#define CORVANT_BASIC_DATA_BASICDATAMAPPER_H

#include "framework/Mapper.h"
#include "library_entry/basicdata_api.h"

namespace CorvantSpace {

class CORVANT_BASICDATA_API BasicDataMapper : public subDBMapper {
 public:
  // A mapper for table "T_BasicData_1".
  BasicDataMapper();

  // Writes the 44 values into slots 0 to 43 of `record` (names, type codes 1
  // and 3, texts by int2String and doubleTostring), the table name and a
  // column count of 44; slots 44 to 79 and the id are not written. Returns
  // 0; returns 1 and leaves `record` unchanged when `dao` is null or not a
  // BasicDataDAO.
  int daoToRecord(TableRecord& record, DAO* dao) override;
  // A new heap BasicDataDAO, owned by the caller, with the id read from
  // column "id" and each value from the column of its name (string2int or
  // stringTodouble by the member's own type); a missing column reads as 0.
  DAO* recordToDAO(TableRecord& record) override;
};

}  // namespace CorvantSpace

#endif  // CORVANT_BASIC_DATA_BASICDATAMAPPER_H
