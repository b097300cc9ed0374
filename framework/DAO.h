// DAO and subDBDAO: the bases of every persistent record.
#ifndef CORVANT_FRAMEWORK_DAO_H
#define CORVANT_FRAMEWORK_DAO_H

#include <map>
#include <string>

#include "framework/ResultMsg.h"
#include "framework/export.h"

namespace CorvantSpace {

class Mapper;
class InstanceDataManager;

// A persistent record: an `id` plus whatever its class adds. The class's
// mapper (createMapper) turns it into a TableRecord and back; the framework
// stores that row in the mapper's table of the database that getIDM() names.
//
// The virtual operations keep this slot order; hosts built against it rely on
// it. The `int` arguments of save, delself and delAll are reserved: pass 0.
class CORVANT_PERSISTENCE_API DAO {
 public:
  // The id of a record that is not stored yet. save() gives such a record a
  // new id (1 or above) and writes it back into `id`.
  static constexpr int kNewRecordId = 0;

  DAO();
  DAO(const DAO&) = default;
  DAO& operator=(const DAO&) = default;
  virtual ~DAO();

  // Writes this record's row in one transaction. The first save of a class
  // creates its table ("id" INTEGER PRIMARY KEY, then one column per mapper
  // slot: type code 1 INTEGER, 2 TEXT, 3 REAL, anything else untyped). A
  // record whose id names a stored row replaces that row; one whose id is
  // kNewRecordId gets a new id. A stored row that lacks a column of the
  // record fails the save; columns the record does not name are left alone.
  virtual ResultMsg save(int reserved);
  // Deletes this record's row (by id). Success when no such row or table.
  virtual ResultMsg delself(int reserved);
  // Deletes every row of this record's table. Success when it has none.
  virtual ResultMsg delAll(int reserved);
  // A new heap mapper for this record's class, owned by the caller.
  virtual Mapper* createMapper() = 0;
  // The manager of the database this record lives in.
  virtual InstanceDataManager* getIDM() = 0;
  // Fills `data` with this record's row: "id" and one entry per column,
  // each value as its text. Replaces what `data` held.
  virtual ResultMsg toMapData(std::map<std::string, std::string>& data);
  // Makes a new heap record of this record's class from `data` (column name
  // to value text, "id" included) and stores it in `dao`, which the caller
  // then owns. `dao` is written only on success.
  virtual ResultMsg transfromMapData(std::map<std::string, std::string>& data, DAO*& dao);
  // The class name text under which this record's class is registered
  // (see DAORegistry.h); empty when the class is not registered.
  virtual std::string GetDAOClassName();

  int id;

 protected:
  // For a class whose table holds a single row: gives this record the id
  // of the first stored row of its table, the one the finders list first,
  // so that save() rewrites that row (a table without rows leaves the id as
  // it is). A stored id that a record cannot carry (0, the mark of a new
  // record, or one beyond 32 bits, both written by other programs) is first
  // changed to the lowest free id from 1. Call it inside the save's
  // transaction (InstanceDataManager::runInTransaction).
  ResultMsg takeOverFirstStoredRow();
  // takeOverFirstStoredRow(), then DAO::save, as one: inside the caller's
  // transaction when one is open (no level of its own), else in a
  // transaction of their own. A failure of either is the answer; when the
  // search fails nothing is written, as a save would otherwise add a row
  // that no finder lists first.
  ResultMsg saveOverFirstStoredRow();
};

// The record base of records kept in the process's InstanceDataManager.
class CORVANT_PERSISTENCE_API subDBDAO : public DAO {
 public:
  subDBDAO();
  ~subDBDAO() override;
  InstanceDataManager* getIDM() override;
};

}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_DAO_H
