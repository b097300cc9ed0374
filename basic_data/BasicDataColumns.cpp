#include "basic_data/BasicDataColumns.h"

#include <cstring>

namespace CorvantSpace {

namespace {

// Slot order: the record's member order, which is also the row's.
const BasicDataColumn kColumns[kBasicDataColumnCount] = {
    {"CAWL_49", 3, nullptr, &BasicDataDAO::CAWL_49},
    {"CAdk_49", 3, nullptr, &BasicDataDAO::CAdk_49},
    {"CB1_49", 3, nullptr, &BasicDataDAO::CB1_49},
    {"CBallastDraught_1", 3, nullptr, &BasicDataDAO::CBallastDraught_1},
    {"CBilgeKeel_1", 1, &BasicDataDAO::CBilgeKeel_1, nullptr},
    {"CBlockCoefficient_1", 3, nullptr, &BasicDataDAO::CBlockCoefficient_1},
    {"CBlockCoefficient_Tbal_49", 3, nullptr, &BasicDataDAO::CBlockCoefficient_Tbal_49},
    {"CCalflag_8", 1, &BasicDataDAO::CCalflag_8, nullptr},
    {"CD1Distance_1", 3, nullptr, &BasicDataDAO::CD1Distance_1},
    {"CDeepestEquilibriumWaterline_49", 3, nullptr, &BasicDataDAO::CDeepestEquilibriumWaterline_49},
    {"CDesignDraught_1", 3, nullptr, &BasicDataDAO::CDesignDraught_1},
    {"CDesignDraughtDeadweight_1", 3, nullptr, &BasicDataDAO::CDesignDraughtDeadweight_1},
    {"CDesignDraughtDisplace_1", 3, nullptr, &BasicDataDAO::CDesignDraughtDisplace_1},
    {"CDesignSpeed_1", 3, nullptr, &BasicDataDAO::CDesignSpeed_1},
    {"CEmeBallDraught_1", 3, nullptr, &BasicDataDAO::CEmeBallDraught_1},
    {"CFPLLtoFPDistance_1", 3, nullptr, &BasicDataDAO::CFPLLtoFPDistance_1},
    {"CFPMinDraught_1", 3, nullptr, &BasicDataDAO::CFPMinDraught_1},
    {"CFPSlamDraughtEmpty_1", 3, nullptr, &BasicDataDAO::CFPSlamDraughtEmpty_1},
    {"CFPSlamDraughtFull_1", 3, nullptr, &BasicDataDAO::CFPSlamDraughtFull_1},
    {"CFreeboardType_1", 1, &BasicDataDAO::CFreeboardType_1, nullptr},
    {"CFreeboardlength_1", 3, nullptr, &BasicDataDAO::CFreeboardlength_1},
    {"CFullLoadDraught_1", 3, nullptr, &BasicDataDAO::CFullLoadDraught_1},
    {"CHeavyBallastDraught_1", 3, nullptr, &BasicDataDAO::CHeavyBallastDraught_1},
    {"CKeelthick_1", 3, nullptr, &BasicDataDAO::CKeelthick_1},
    {"CLPP_1", 3, nullptr, &BasicDataDAO::CLPP_1},
    {"CLWL_1", 3, nullptr, &BasicDataDAO::CLWL_1},
    {"CLengthOverall_1", 3, nullptr, &BasicDataDAO::CLengthOverall_1},
    {"CLightShipWeight_1", 3, nullptr, &BasicDataDAO::CLightShipWeight_1},
    {"CMainOperateArea_49", 1, &BasicDataDAO::CMainOperateArea_49, nullptr},
    {"CMaxAngleMorethan40_49", 1, &BasicDataDAO::CMaxAngleMorethan40_49, nullptr},
    {"CMinimumDraughtAP_49", 3, nullptr, &BasicDataDAO::CMinimumDraughtAP_49},
    {"CMinimumDraughtFP_49", 3, nullptr, &BasicDataDAO::CMinimumDraughtFP_49},
    {"CMldDsipAtSD_1", 3, nullptr, &BasicDataDAO::CMldDsipAtSD_1},
    {"CMouldedBreadth_1", 3, nullptr, &BasicDataDAO::CMouldedBreadth_1},
    {"CMouldedDepth_1", 3, nullptr, &BasicDataDAO::CMouldedDepth_1},
    {"COuterPlaThick_1", 3, nullptr, &BasicDataDAO::COuterPlaThick_1},
    {"CRudderStockFlag_1", 1, &BasicDataDAO::CRudderStockFlag_1, nullptr},
    {"CRuleLength_1", 3, nullptr, &BasicDataDAO::CRuleLength_1},
    {"CScantlingDraught_1", 3, nullptr, &BasicDataDAO::CScantlingDraught_1},
    {"CSummerDeadweight_1", 3, nullptr, &BasicDataDAO::CSummerDeadweight_1},
    {"CSummerLoadLDraught_7", 3, nullptr, &BasicDataDAO::CSummerLoadLDraught_7},
    {"CWaterlineCoefficient_Tbal_49", 3, nullptr, &BasicDataDAO::CWaterlineCoefficient_Tbal_49},
    {"CWaterlineCoefficient_Tsc_49", 3, nullptr, &BasicDataDAO::CWaterlineCoefficient_Tsc_49},
    {"CZf_49", 3, nullptr, &BasicDataDAO::CZf_49},
};

}  // namespace

const BasicDataColumn* basicDataColumns() { return kColumns; }

const BasicDataColumn* findBasicDataColumn(const char* name) {
  if (!name) return nullptr;
  for (const BasicDataColumn& column : kColumns) {
    if (std::strcmp(column.name, name) == 0) return &column;
  }
  return nullptr;
}

}  // namespace CorvantSpace
