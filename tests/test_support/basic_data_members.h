// The record's 44 values as its header declares them, typed here and not
// taken from the library's table of columns (basic_data/BasicDataColumns.cpp):
// each member's column name, which is also its name in JSON and CSV, its
// type code (framework/Mapper.h: 1 INTEGER, 3 REAL) and the member itself,
// in the record's member order. A test that holds the library's table, the
// mapper or a stored row against this one sees two names exchanged.
#ifndef CORVANT_TESTS_TEST_SUPPORT_BASIC_DATA_MEMBERS_H
#define CORVANT_TESTS_TEST_SUPPORT_BASIC_DATA_MEMBERS_H

#include <array>

#include "basic_data/BasicDataDAO.h"

namespace CorvantSpace {
namespace testing {

struct ExpectedMember {
  const char* name;
  int typeCode;
  double BasicDataDAO::*real;  // set for type code 3
  int BasicDataDAO::*integer;  // set for type code 1
};

inline const std::array<ExpectedMember, 44>& expectedMembers() {
  static const std::array<ExpectedMember, 44> members = {{
      {"CAWL_49", 3, &BasicDataDAO::CAWL_49, nullptr},
      {"CAdk_49", 3, &BasicDataDAO::CAdk_49, nullptr},
      {"CB1_49", 3, &BasicDataDAO::CB1_49, nullptr},
      {"CBallastDraught_1", 3, &BasicDataDAO::CBallastDraught_1, nullptr},
      {"CBilgeKeel_1", 1, nullptr, &BasicDataDAO::CBilgeKeel_1},
      {"CBlockCoefficient_1", 3, &BasicDataDAO::CBlockCoefficient_1, nullptr},
      {"CBlockCoefficient_Tbal_49", 3, &BasicDataDAO::CBlockCoefficient_Tbal_49, nullptr},
      {"CCalflag_8", 1, nullptr, &BasicDataDAO::CCalflag_8},
      {"CD1Distance_1", 3, &BasicDataDAO::CD1Distance_1, nullptr},
      {"CDeepestEquilibriumWaterline_49", 3, &BasicDataDAO::CDeepestEquilibriumWaterline_49, nullptr},
      {"CDesignDraught_1", 3, &BasicDataDAO::CDesignDraught_1, nullptr},
      {"CDesignDraughtDeadweight_1", 3, &BasicDataDAO::CDesignDraughtDeadweight_1, nullptr},
      {"CDesignDraughtDisplace_1", 3, &BasicDataDAO::CDesignDraughtDisplace_1, nullptr},
      {"CDesignSpeed_1", 3, &BasicDataDAO::CDesignSpeed_1, nullptr},
      {"CEmeBallDraught_1", 3, &BasicDataDAO::CEmeBallDraught_1, nullptr},
      {"CFPLLtoFPDistance_1", 3, &BasicDataDAO::CFPLLtoFPDistance_1, nullptr},
      {"CFPMinDraught_1", 3, &BasicDataDAO::CFPMinDraught_1, nullptr},
      {"CFPSlamDraughtEmpty_1", 3, &BasicDataDAO::CFPSlamDraughtEmpty_1, nullptr},
      {"CFPSlamDraughtFull_1", 3, &BasicDataDAO::CFPSlamDraughtFull_1, nullptr},
      {"CFreeboardType_1", 1, nullptr, &BasicDataDAO::CFreeboardType_1},
      {"CFreeboardlength_1", 3, &BasicDataDAO::CFreeboardlength_1, nullptr},
      {"CFullLoadDraught_1", 3, &BasicDataDAO::CFullLoadDraught_1, nullptr},
      {"CHeavyBallastDraught_1", 3, &BasicDataDAO::CHeavyBallastDraught_1, nullptr},
      {"CKeelthick_1", 3, &BasicDataDAO::CKeelthick_1, nullptr},
      {"CLPP_1", 3, &BasicDataDAO::CLPP_1, nullptr},
      {"CLWL_1", 3, &BasicDataDAO::CLWL_1, nullptr},
      {"CLengthOverall_1", 3, &BasicDataDAO::CLengthOverall_1, nullptr},
      {"CLightShipWeight_1", 3, &BasicDataDAO::CLightShipWeight_1, nullptr},
      {"CMainOperateArea_49", 1, nullptr, &BasicDataDAO::CMainOperateArea_49},
      {"CMaxAngleMorethan40_49", 1, nullptr, &BasicDataDAO::CMaxAngleMorethan40_49},
      {"CMinimumDraughtAP_49", 3, &BasicDataDAO::CMinimumDraughtAP_49, nullptr},
      {"CMinimumDraughtFP_49", 3, &BasicDataDAO::CMinimumDraughtFP_49, nullptr},
      {"CMldDsipAtSD_1", 3, &BasicDataDAO::CMldDsipAtSD_1, nullptr},
      {"CMouldedBreadth_1", 3, &BasicDataDAO::CMouldedBreadth_1, nullptr},
      {"CMouldedDepth_1", 3, &BasicDataDAO::CMouldedDepth_1, nullptr},
      {"COuterPlaThick_1", 3, &BasicDataDAO::COuterPlaThick_1, nullptr},
      {"CRudderStockFlag_1", 1, nullptr, &BasicDataDAO::CRudderStockFlag_1},
      {"CRuleLength_1", 3, &BasicDataDAO::CRuleLength_1, nullptr},
      {"CScantlingDraught_1", 3, &BasicDataDAO::CScantlingDraught_1, nullptr},
      {"CSummerDeadweight_1", 3, &BasicDataDAO::CSummerDeadweight_1, nullptr},
      {"CSummerLoadLDraught_7", 3, &BasicDataDAO::CSummerLoadLDraught_7, nullptr},
      {"CWaterlineCoefficient_Tbal_49", 3, &BasicDataDAO::CWaterlineCoefficient_Tbal_49, nullptr},
      {"CWaterlineCoefficient_Tsc_49", 3, &BasicDataDAO::CWaterlineCoefficient_Tsc_49, nullptr},
      {"CZf_49", 3, &BasicDataDAO::CZf_49, nullptr},
  }};
  return members;
}

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_TEST_SUPPORT_BASIC_DATA_MEMBERS_H
