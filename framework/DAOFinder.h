// DAOFinder and IOrderClause: reading records back.
#ifndef CORVANT_FRAMEWORK_DAOFINDER_H
#define CORVANT_FRAMEWORK_DAOFINDER_H

#include <list>
#include <string>

#include "framework/ResultMsg.h"
#include "framework/export.h"

namespace CorvantSpace {

class DAO;

// A sort order for DAOFinder::findAll: one column, ascending or descending.
// Rows that tie are listed by ascending id.
class CORVANT_PERSISTENCE_API IOrderClause {
 public:
  virtual ~IOrderClause();
  virtual std::string columnName() const = 0;
  virtual bool ascending() const = 0;
};

// The plain IOrderClause.
class CORVANT_PERSISTENCE_API OrderBy : public IOrderClause {
 public:
  explicit OrderBy(std::string column, bool ascending = true);
  std::string columnName() const override;
  bool ascending() const override;

 private:
  std::string m_column;
  bool m_ascending;
};

// Finds the stored records of a registered class (see DAORegistry.h) in the
// process's InstanceDataManager. Records handed out are new heap objects
// owned by the caller. A table that does not exist yet reads as empty, which
// is a success.
class CORVANT_PERSISTENCE_API DAOFinder {
 public:
  DAOFinder();
  ~DAOFinder();

  // Appends every record of the class to `records`, by ascending id unless
  // `order` says otherwise (null: by id). On failure nothing is appended.
  ResultMsg findAll(std::string className, std::list<DAO*>& records, IOrderClause* order);
  // Sets `record` to the record with `id`; leaves it untouched if there is
  // none or on failure.
  ResultMsg findByID(std::string className, int id, DAO*& record);
};

}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_DAOFINDER_H
