// Mapper, subDBMapper and TableRecord: how a record becomes a table row.
#ifndef CORVANT_FRAMEWORK_MAPPER_H
#define CORVANT_FRAMEWORK_MAPPER_H

#include <string>

#include "framework/export.h"

namespace CorvantSpace {

class DAO;

// Column type codes of a TableRecord slot.
enum ColumnTypeCode : int {
  kColumnNull = 0,     // a stored NULL (value text empty)
  kColumnInteger = 1,  // INTEGER: plain decimal text
  kColumnText = 2,     // TEXT: the text itself
  kColumnReal = 3,     // REAL: shortest text that reads back to the same double
  kColumnBlob = 4,     // BLOB: the raw bytes
};

// One table row: a table name and up to kMaxColumns slots of column name,
// type code and value text. Slots from columnCount on are unused; a new
// record has every slot empty (name "", type 0, value "").
struct CORVANT_PERSISTENCE_API TableRecord {
  static constexpr int kMaxColumns = 80;

  std::string tableName;
  std::string columnNames[kMaxColumns];
  int columnTypes[kMaxColumns] = {};
  std::string columnValues[kMaxColumns];
  int columnCount = 0;

  // The value text of the first of all 80 slots (whatever columnCount says)
  // whose name equals `name` exactly, letter case included; "" if none.
  std::string getColumnValue(std::string name);
};

// Turns records of one class into rows of its table and back. Mappers are
// made on the heap by DAO::createMapper and deleted through this base.
class CORVANT_PERSISTENCE_API Mapper {
 public:
  Mapper();
  // Writes `dao` into `record`; 0 on success, non-zero when it cannot.
  [[nodiscard]] virtual int daoToRecord(TableRecord& record, DAO* dao) = 0;
  // A new heap record, owned by the caller, read from `record`.
  virtual DAO* recordToDAO(TableRecord& record) = 0;
  virtual ~Mapper();

  // The table this mapper's records live in.
  const std::string& getTableName() const { return m_tableName; }

 protected:
  std::string m_tableName;
};

// The mapper base of records kept in the process's InstanceDataManager.
class CORVANT_PERSISTENCE_API subDBMapper : public Mapper {
 public:
  subDBMapper();
  ~subDBMapper() override;
};

}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_MAPPER_H
