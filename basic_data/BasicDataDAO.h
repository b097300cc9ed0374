// BasicDataDAO: a ship's basic data, one row of table "T_BasicData_1".
#ifndef CORVANT_BASIC_DATA_BASICDATADAO_H
#define CORVANT_BASIC_DATA_BASICDATADAO_H

#include "framework/DAO.h"
#include "framework/ResultMsg.h"
#include "library_entry/basicdata_api.h"

namespace CorvantSpace {

class Mapper;

// The record: the framework's `id` and 44 public values, each named as its
// table column. A new record has every value zero and id
// DAO::kNewRecordId. Save and find it in the database that
// InstanceDataManager::instance() has open.
class CORVANT_BASICDATA_API BasicDataDAO : public subDBDAO {
 public:
  BasicDataDAO();
  ~BasicDataDAO() override;

  // A new heap record, every value zero, owned by the caller.
  static DAO* createObject();

  // Keeps the table at one row: takes over the id of the first stored row
  // (the one FindAll hands out), then writes this record's values with the
  // framework's DAO::save(0), which rewrites that row. The search and the
  // write are one transaction, so concurrent savers, in this process or
  // others, never add a second row; a failed search fails the save. A
  // stored row whose id a record cannot carry (0, or beyond 32 bits: written
  // by another program) is given the lowest free id first. `reserved` is
  // not used. Answers the framework's result.
  ResultMsg save(int reserved) override;
  // A new heap BasicDataMapper, owned by the caller.
  Mapper* createMapper() override;

  // Hands out the first stored record (lowest id) in `record`, which the
  // caller then owns; leaves `record` untouched when the table is empty or
  // the search fails. Answers the framework's result unchanged.
  static ResultMsg FindAll(BasicDataDAO*& record);
  // Hands out the record with `id` in `record`, which the caller then owns;
  // leaves `record` untouched when there is none. Answers the framework's
  // result unchanged.
  static ResultMsg FindByID(int id, BasicDataDAO*& record);

  // Registers the class name "BasicDataDAO" with the framework's
  // DAORegistry. The constructor and the finders call it; calling it again
  // does nothing.
  static void registerClass();

  double CAWL_49;
  double CAdk_49;
  double CB1_49;
  double CBallastDraught_1;
  int CBilgeKeel_1;
  double CBlockCoefficient_1;
  double CBlockCoefficient_Tbal_49;
  int CCalflag_8;
  double CD1Distance_1;
  double CDeepestEquilibriumWaterline_49;
  double CDesignDraught_1;
  double CDesignDraughtDeadweight_1;
  double CDesignDraughtDisplace_1;
  double CDesignSpeed_1;
  double CEmeBallDraught_1;
  double CFPLLtoFPDistance_1;
  double CFPMinDraught_1;
  double CFPSlamDraughtEmpty_1;
  double CFPSlamDraughtFull_1;
  int CFreeboardType_1;
  double CFreeboardlength_1;
  double CFullLoadDraught_1;
  double CHeavyBallastDraught_1;
  double CKeelthick_1;
  double CLPP_1;
  double CLWL_1;
  double CLengthOverall_1;
  double CLightShipWeight_1;
  int CMainOperateArea_49;
  int CMaxAngleMorethan40_49;
  double CMinimumDraughtAP_49;
  double CMinimumDraughtFP_49;
  double CMldDsipAtSD_1;
  double CMouldedBreadth_1;
  double CMouldedDepth_1;
  double COuterPlaThick_1;
  int CRudderStockFlag_1;
  double CRuleLength_1;
  double CScantlingDraught_1;
  double CSummerDeadweight_1;
  double CSummerLoadLDraught_7;
  double CWaterlineCoefficient_Tbal_49;
  double CWaterlineCoefficient_Tsc_49;
  double CZf_49;
};

}  // namespace CorvantSpace

#endif  // CORVANT_BASIC_DATA_BASICDATADAO_H
