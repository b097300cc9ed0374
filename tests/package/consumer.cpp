// Saves and finds basic data through the installed headers and libraries.
//   package_consumer DATABASE
//       saves 1/3, 32.25 and 8 (CLPP_1, CMouldedBreadth_1, CCalflag_8) and
//       finds them back by id; prints "id ID CLPP_1 VALUE"
//   package_consumer DATABASE ID CLPP_1 FIRST_ID
//       finds the row ID (which another client wrote) and checks its CLPP_1,
//       then checks that FindAll gives the row FIRST_ID (the lowest id)
// DATABASE is a SQLite file or a postgresql:// URI.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "basic_data/BasicDataDAO.h"
#include "basic_data/BasicDataMapper.h"
#include "framework/InstanceDataManager.h"
#include "string_helper/StringHelper.h"

using namespace CorvantSpace;

namespace {

int saveAndFind() {
  BasicDataDAO ship;
  ship.CLPP_1 = 1.0 / 3.0;
  ship.CMouldedBreadth_1 = 32.25;
  ship.CCalflag_8 = 8;
  ResultMsg saved = ship.save(0);
  if (!saved.ok()) {
    std::fprintf(stderr, "%s\n", saved.msg.c_str());
    return 1;
  }
  BasicDataDAO* found = nullptr;
  ResultMsg read = BasicDataDAO::FindByID(ship.id, found);
  if (!read.ok() || !found) return 1;
  const bool same = found->CLPP_1 == 0.333333333333333 && found->CMouldedBreadth_1 == 32.25 &&
                    found->CCalflag_8 == 8;
  std::printf("id %d CLPP_1 %s\n", found->id, StringHelper::doubleTostring(found->CLPP_1).c_str());
  delete found;
  return same ? 0 : 1;
}

int checkRows(int id, double lpp, int firstId) {
  BasicDataDAO* other = nullptr;
  ResultMsg read = BasicDataDAO::FindByID(id, other);
  std::unique_ptr<BasicDataDAO> ownedOther(other);
  if (!read.ok() || !other) {
    std::fprintf(stderr, "row %d not found: %s\n", id, read.msg.c_str());
    return 1;
  }
  BasicDataDAO* first = nullptr;
  read = BasicDataDAO::FindAll(first);
  std::unique_ptr<BasicDataDAO> ownedFirst(first);
  if (!read.ok() || !first) {
    std::fprintf(stderr, "FindAll found nothing: %s\n", read.msg.c_str());
    return 1;
  }
  std::printf("row %d CLPP_1 %s, first row %d\n", other->id, StringHelper::doubleTostring(other->CLPP_1).c_str(),
              first->id);
  return other->CLPP_1 == lpp && first->id == firstId && first->CLPP_1 == 0.333333333333333 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 5) return 2;
  ResultMsg opened = InstanceDataManager::instance()->open(argv[1]);
  if (!opened.ok()) {
    std::fprintf(stderr, "code %d: %s\n", static_cast<int>(opened.code), opened.msg.c_str());
    return 1;
  }
  if (argc == 2) return saveAndFind();
  return checkRows(std::atoi(argv[2]), std::strtod(argv[3], nullptr), std::atoi(argv[4]));
}
