// A small host: opens (or creates) an SQLite file, reads the ship's basic
// data, changes a few values and saves it, then prints what is stored.
//
//   basic_data_example [DATABASE]      (default: ship.db in the current folder)
//
// The read, the change and the save are one transaction: no other program's
// write comes between them. The change starts from the stored record: a
// save writes every one of the 44 values, so a freshly made record (all
// zero) would replace every stored value with 0 but the ones it set.
#include <cstdio>
#include <memory>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"
#include "string_helper/StringHelper.h"

using namespace CorvantSpace;

namespace {

int failed(const ResultMsg& result) {
  std::fprintf(stderr, "basic_data_example: %s\n", result.msg.c_str());
  // No transaction is open here, and a close outside one is never refused.
  (void)InstanceDataManager::instance()->close();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "ship.db";

  ResultMsg opened = InstanceDataManager::instance()->open(path);
  if (!opened.ok()) return failed(opened);

  ResultMsg changed = InstanceDataManager::instance()->runInTransaction([]() {
    BasicDataDAO* found = nullptr;  // set only when something is stored
    ResultMsg read = BasicDataDAO::FindAll(found);
    if (!read.ok()) return read;
    // The host owns what a finder hands out; nothing stored: a new record.
    std::unique_ptr<BasicDataDAO> ship(found != nullptr ? found : new BasicDataDAO());
    ship->CLPP_1 = 180.5;
    ship->CMouldedBreadth_1 = 32.25;
    ship->CDesignSpeed_1 = 14.5;
    ship->CBilgeKeel_1 = 1;
    return ship->save(0);  // the table keeps one row: the save rewrites it
  });
  if (!changed.ok()) return failed(changed);

  BasicDataDAO* found = nullptr;
  ResultMsg read = BasicDataDAO::FindAll(found);
  std::unique_ptr<BasicDataDAO> owned(found);
  if (!read.ok()) return failed(read);
  if (!owned) {
    std::fprintf(stderr, "basic_data_example: nothing stored in %s\n", path);
    (void)InstanceDataManager::instance()->close();  // outside a transaction: never refused
    return 1;
  }

  std::printf("basic data in %s (id %d):\n", path, owned->id);
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    std::string value = column.isInteger() ? StringHelper::int2String(owned.get()->*column.intMember)
                                           : StringHelper::doubleTostring(owned.get()->*column.realMember);
    std::printf("  %-32s %s\n", column.name, value.c_str());
  }
  ResultMsg closed = InstanceDataManager::instance()->close();
  if (!closed.ok()) return failed(closed);
  return 0;
}
