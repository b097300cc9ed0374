// A small host: opens (or creates) an SQLite file, saves a ship's basic data,
// reads it back and prints it.
//
//   basic_data_example [DATABASE]      (default: ship.db in the current folder)
#include <cstdio>
#include <memory>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"
#include "framework/InstanceDataManager.h"
#include "string_helper/StringHelper.h"

using namespace CorvantSpace;

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "ship.db";

  ResultMsg opened = InstanceDataManager::instance()->open(path);
  if (!opened.ok()) {
    std::fprintf(stderr, "basic_data_example: %s\n", opened.msg.c_str());
    return 1;
  }

  // Fill in a few values and save. The table keeps a single row: a later
  // save rewrites it.
  BasicDataDAO ship;
  ship.CLPP_1 = 180.5;
  ship.CMouldedBreadth_1 = 32.25;
  ship.CMouldedDepth_1 = 18.6;
  ship.CDesignDraught_1 = 11.2;
  ship.CBlockCoefficient_1 = 0.82;
  ship.CDesignSpeed_1 = 14.5;
  ship.CBilgeKeel_1 = 1;
  ResultMsg saved = ship.save(0);
  if (!saved.ok()) {
    std::fprintf(stderr, "basic_data_example: %s\n", saved.msg.c_str());
    return 1;
  }

  // Read it back. The finder hands out a new record that we own.
  BasicDataDAO* found = nullptr;
  ResultMsg read = BasicDataDAO::FindAll(found);
  std::unique_ptr<BasicDataDAO> owned(found);
  if (!read.ok() || !owned) {
    std::fprintf(stderr, "basic_data_example: %s\n", read.ok() ? "nothing stored" : read.msg.c_str());
    return 1;
  }

  std::printf("basic data in %s (id %d):\n", path, owned->id);
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    std::string value = column.isInteger() ? StringHelper::int2String(owned.get()->*column.intMember)
                                           : StringHelper::doubleTostring(owned.get()->*column.realMember);
    std::printf("  %-32s %s\n", column.name, value.c_str());
  }
  InstanceDataManager::instance()->close();
  return 0;
}
