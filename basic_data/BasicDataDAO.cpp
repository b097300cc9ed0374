#include "basic_data/BasicDataDAO.h"

#include <list>
#include <typeinfo>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataMapper.h"
#include "framework/DAOFinder.h"
#include "framework/DAORegistry.h"

namespace CorvantSpace {

BasicDataDAO::BasicDataDAO() {
  registerClass();
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    if (column.isInteger()) {
      this->*column.intMember = 0;
    } else {
      this->*column.realMember = 0.0;
    }
  }
}

BasicDataDAO::~BasicDataDAO() = default;

void BasicDataDAO::registerClass() {
  static const bool registered =
      DAORegistry::instance().add(kBasicDataClassName, &BasicDataDAO::createObject, typeid(BasicDataDAO));
  (void)registered;
}

DAO* BasicDataDAO::createObject() { return new BasicDataDAO(); }

Mapper* BasicDataDAO::createMapper() { return new BasicDataMapper(); }

ResultMsg BasicDataDAO::FindAll(BasicDataDAO*& record) {
  registerClass();
  ResultMsg result;
  std::list<DAO*> records;
  DAOFinder finder;
  result = finder.findAll(kBasicDataClassName, records, nullptr);
  if (!records.empty()) {
    DAO* first = records.front();
    records.pop_front();
    if (BasicDataDAO* found = dynamic_cast<BasicDataDAO*>(first)) {
      record = found;
    } else {
      delete first;
    }
  }
  // The records after the first are not handed out; they are freed here.
  for (DAO* rest : records) delete rest;
  return result;
}

ResultMsg BasicDataDAO::FindByID(int id, BasicDataDAO*& record) {
  registerClass();
  ResultMsg result;
  DAO* found = nullptr;
  DAOFinder finder;
  result = finder.findByID(kBasicDataClassName, id, found);
  if (found) {
    if (BasicDataDAO* narrowed = dynamic_cast<BasicDataDAO*>(found)) {
      record = narrowed;
    } else {
      delete found;
    }
  }
  return result;
}

ResultMsg BasicDataDAO::save(int /*reserved*/) {
  // The search and the write run in one write transaction (the caller's,
  // when one is open), so that no other writer, thread or process, can add
  // a row between them. The record takes over the id of the stored row,
  // which it then rewrites; a failed search fails the save, which would
  // otherwise add a second row that no finder lists first.
  return saveOverFirstStoredRow();
}

}  // namespace CorvantSpace
