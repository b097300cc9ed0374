// Saves and finds basic data through the installed headers and libraries.
//   package_consumer DATABASE
#include <cstdio>
#include <cstring>

#include "basic_data/BasicDataDAO.h"
#include "basic_data/BasicDataMapper.h"
#include "framework/InstanceDataManager.h"
#include "string_helper/StringHelper.h"

using namespace CorvantSpace;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  ResultMsg opened = InstanceDataManager::instance()->open(argv[1]);
  if (!opened.ok()) {
    std::fprintf(stderr, "code %d: %s\n", static_cast<int>(opened.code), opened.msg.c_str());
    return 1;
  }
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
