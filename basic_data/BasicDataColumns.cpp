/*
 * Holds one constant table that ties each value of a ship's record to its column name, type code,
 * group, unit and description, and answers lookups into it by name, by member pointer or by
 * position. Two small builders make the entries, so the type code and the one filled member
 * pointer of an entry agree. The constructor of the record and the mapper walk the same table to
 * clear, write and read values, which makes its order the order of the slots in a row. The lookups
 * scan from the front and return pointers into the table itself, so callers neither free nor
 * change what they get.
 */
#include "basic_data/BasicDataColumns.h"

#include <cstring>

namespace CorvantSpace {

namespace {

using Group = BasicDataGroup;

// Builds the entry of a double member. The parameter type rejects an int member at compile time,
// but nothing ties `name` to `member`: if the two differed, the mapper would store the value under
// another column's name, so both must be changed together.
constexpr BasicDataColumn real(const char* name, double BasicDataDAO::*member, Group group, const char* unit,
                               const char* description) {
  // The values are matched to the fields of BasicDataColumn by position, so reordering that struct
  // means reordering this list. The null is the integer member pointer, which must not be followed
  // for a real column.
  return {name, kColumnReal, nullptr, member, group, unit, description};
}
// Builds the entry of an int member and fixes its group and unit. As no real entry of the table
// names CodesAndFlags, that group holds exactly the integer columns.
constexpr BasicDataColumn integer(const char* name, int BasicDataDAO::*member, const char* description) {
  return {name, kColumnInteger, member, nullptr, Group::CodesAndFlags, "", description};
}

// Slot order: the record's member order, which is also the row's. Draughts
// and heights are measured from the baseline (top of keel), moulded.
const BasicDataColumn kColumns[kBasicDataColumnCount] = {
    real("CAWL_49", &BasicDataDAO::CAWL_49, Group::HullForm, "",
         "A_WL, a waterline or waterplane figure of the rule calculations, as the platform uses it "
         "(meaning and unit not certain)"),
    real("CAdk_49", &BasicDataDAO::CAdk_49, Group::RuleData, "",
         "A_dk, a deck figure of the rule calculations, as the platform uses it (meaning and unit not certain)"),
    real("CB1_49", &BasicDataDAO::CB1_49, Group::RuleData, "",
         "B1, a breadth figure of the rule calculations, as the platform uses it (meaning and unit not certain)"),
    real("CBallastDraught_1", &BasicDataDAO::CBallastDraught_1, Group::Draughts, "m",
         "Draught in the normal ballast condition"),
    integer("CBilgeKeel_1", &BasicDataDAO::CBilgeKeel_1, "Bilge keels fitted: 1 yes, 0 no"),
    real("CBlockCoefficient_1", &BasicDataDAO::CBlockCoefficient_1, Group::HullForm, "",
         "Block coefficient C_B, moulded, at the design draught"),
    real("CBlockCoefficient_Tbal_49", &BasicDataDAO::CBlockCoefficient_Tbal_49, Group::HullForm, "",
         "Block coefficient C_B at the ballast draught"),
    integer("CCalflag_8", &BasicDataDAO::CCalflag_8,
            "Calculation flag, as the platform uses it (its codes are the platform's)"),
    real("CD1Distance_1", &BasicDataDAO::CD1Distance_1, Group::RuleData, "m",
         "Distance D1, as the platform uses it (meaning not certain)"),
    real("CDeepestEquilibriumWaterline_49", &BasicDataDAO::CDeepestEquilibriumWaterline_49, Group::Draughts, "m",
         "Height of the deepest equilibrium waterline in the damaged (flooded) condition above the baseline"),
    real("CDesignDraught_1", &BasicDataDAO::CDesignDraught_1, Group::Draughts, "m", "Design draught T"),
    real("CDesignDraughtDeadweight_1", &BasicDataDAO::CDesignDraughtDeadweight_1, Group::WeightsAndDisplacement,
         "t", "Deadweight at the design draught"),
    real("CDesignDraughtDisplace_1", &BasicDataDAO::CDesignDraughtDisplace_1, Group::WeightsAndDisplacement, "t",
         "Displacement at the design draught"),
    real("CDesignSpeed_1", &BasicDataDAO::CDesignSpeed_1, Group::Speed, "kn", "Design (service) speed V"),
    real("CEmeBallDraught_1", &BasicDataDAO::CEmeBallDraught_1, Group::Draughts, "m",
         "Draught in a further ballast condition (\"EmeBall\": emergency ballast, as the platform uses it)"),
    real("CFPLLtoFPDistance_1", &BasicDataDAO::CFPLLtoFPDistance_1, Group::RuleData, "m",
         "Distance from the load-line forward perpendicular (fore end of the freeboard length) to the FP, "
         "signed as the platform uses it"),
    real("CFPMinDraught_1", &BasicDataDAO::CFPMinDraught_1, Group::Draughts, "m", "Minimum draught at the FP"),
    real("CFPSlamDraughtEmpty_1", &BasicDataDAO::CFPSlamDraughtEmpty_1, Group::Draughts, "m",
         "Draught at the FP for bottom slamming, ballast tanks in the slamming region empty"),
    real("CFPSlamDraughtFull_1", &BasicDataDAO::CFPSlamDraughtFull_1, Group::Draughts, "m",
         "Draught at the FP for bottom slamming, ballast tanks in the slamming region full"),
    integer("CFreeboardType_1", &BasicDataDAO::CFreeboardType_1,
            "Freeboard type under the load-line rules (type A or B), as the platform codes it"),
    real("CFreeboardlength_1", &BasicDataDAO::CFreeboardlength_1, Group::RuleData, "m",
         "Freeboard length L_LL of the load-line rules"),
    real("CFullLoadDraught_1", &BasicDataDAO::CFullLoadDraught_1, Group::Draughts, "m",
         "Draught in the full load condition"),
    real("CHeavyBallastDraught_1", &BasicDataDAO::CHeavyBallastDraught_1, Group::Draughts, "m",
         "Draught in the heavy ballast condition"),
    real("CKeelthick_1", &BasicDataDAO::CKeelthick_1, Group::RuleData, "mm", "Thickness of the keel plate"),
    real("CLPP_1", &BasicDataDAO::CLPP_1, Group::MainDimensions, "m", "Length between perpendiculars L_pp"),
    real("CLWL_1", &BasicDataDAO::CLWL_1, Group::MainDimensions, "m", "Length on the waterline L_WL"),
    real("CLengthOverall_1", &BasicDataDAO::CLengthOverall_1, Group::MainDimensions, "m", "Length overall L_OA"),
    real("CLightShipWeight_1", &BasicDataDAO::CLightShipWeight_1, Group::WeightsAndDisplacement, "t",
         "Lightship weight"),
    integer("CMainOperateArea_49", &BasicDataDAO::CMainOperateArea_49,
            "Main operating area of the ship, as the platform codes it"),
    integer("CMaxAngleMorethan40_49", &BasicDataDAO::CMaxAngleMorethan40_49,
            "Whether an angle exceeds 40 degrees: 1 yes, 0 no, as the platform uses it (which angle is not certain)"),
    real("CMinimumDraughtAP_49", &BasicDataDAO::CMinimumDraughtAP_49, Group::Draughts, "m",
         "Minimum draught at the AP"),
    real("CMinimumDraughtFP_49", &BasicDataDAO::CMinimumDraughtFP_49, Group::Draughts, "m",
         "Minimum draught at the FP (as the rule calculations use it)"),
    real("CMldDsipAtSD_1", &BasicDataDAO::CMldDsipAtSD_1, Group::WeightsAndDisplacement, "t",
         "Moulded displacement at \"SD\", taken as the scantling draught"),
    real("CMouldedBreadth_1", &BasicDataDAO::CMouldedBreadth_1, Group::MainDimensions, "m", "Moulded breadth B"),
    real("CMouldedDepth_1", &BasicDataDAO::CMouldedDepth_1, Group::MainDimensions, "m", "Moulded depth D"),
    real("COuterPlaThick_1", &BasicDataDAO::COuterPlaThick_1, Group::RuleData, "mm",
         "Thickness of the outer (shell) plating"),
    integer("CRudderStockFlag_1", &BasicDataDAO::CRudderStockFlag_1,
            "Rudder stock flag: 1 yes, 0 no, as the platform uses it (meaning not certain)"),
    real("CRuleLength_1", &BasicDataDAO::CRuleLength_1, Group::RuleData, "m", "Rule length L of the class rules"),
    real("CScantlingDraught_1", &BasicDataDAO::CScantlingDraught_1, Group::Draughts, "m", "Scantling draught T_sc"),
    real("CSummerDeadweight_1", &BasicDataDAO::CSummerDeadweight_1, Group::WeightsAndDisplacement, "t",
         "Deadweight at the summer load line"),
    real("CSummerLoadLDraught_7", &BasicDataDAO::CSummerLoadLDraught_7, Group::Draughts, "m",
         "Summer load-line draught"),
    real("CWaterlineCoefficient_Tbal_49", &BasicDataDAO::CWaterlineCoefficient_Tbal_49, Group::HullForm, "",
         "Waterplane coefficient C_W at the ballast draught"),
    real("CWaterlineCoefficient_Tsc_49", &BasicDataDAO::CWaterlineCoefficient_Tsc_49, Group::HullForm, "",
         "Waterplane coefficient C_W at the scantling draught"),
    real("CZf_49", &BasicDataDAO::CZf_49, Group::RuleData, "m",
         "Z_f, a height above the baseline used by the rule calculations, as the platform uses it "
         "(meaning not certain)"),
};

// Indexed by the numeric value of BasicDataGroup, so the order must follow the enum: Draughts is 1
// and finds "draughts", CodesAndFlags is 6 and finds the last name. A new group needs its name
// here at the same position and a higher kBasicDataGroupCount.
constexpr const char* kGroupNames[kBasicDataGroupCount] = {
    "main dimensions", "draughts", "hull form", "weights and displacement", "speed", "rule data", "codes and flags",
};

}  // namespace

// The pointer carries no length, so callers stop at kBasicDataColumnCount. Subtracting it from a
// lookup's result gives the slot: "CB1_49" gives 2, the slot the mapper writes; in a row read back
// with "id" in front, the same value is in slot 3.
const BasicDataColumn* basicDataColumns() { return kColumns; }

// Compares byte by byte, so case matters: "clpp_1" finds nothing, and neither does "id", which
// belongs to the row but is not in this table.
const BasicDataColumn* findBasicDataColumn(const char* name) {
  // strcmp must not be given a null pointer.
  if (!name) return nullptr;
  for (const BasicDataColumn& column : kColumns) {
    // The loop variable is a reference, so this is the address of the table's own entry and stays
    // valid after the return; a copy would leave the caller with a dangling pointer.
    if (std::strcmp(column.name, name) == 0) return &column;
  }
  return nullptr;
}

// The compiler picks between the two overloads by the member's type, so &BasicDataDAO::CLPP_1
// comes here and &BasicDataDAO::CBilgeKeel_1 goes to the other one.
const BasicDataColumn* basicDataColumnOf(double BasicDataDAO::*member) {
  for (const BasicDataColumn& column : kColumns) {
    // Integer entries have a null realMember, and null member pointers compare equal. Without the
    // type test, a null argument would match the first integer column, CBilgeKeel_1, instead of
    // finding nothing.
    if (!column.isInteger() && column.realMember == member) return &column;
  }
  return nullptr;
}

const BasicDataColumn* basicDataColumnOf(int BasicDataDAO::*member) {
  for (const BasicDataColumn& column : kColumns) {
    // The same test the other way round: real entries have a null intMember, so without it a null
    // argument would return the very first entry, CAWL_49.
    if (column.isInteger() && column.intMember == member) return &column;
  }
  return nullptr;
}

const char* basicDataGroupName(BasicDataGroup group) {
  // Converting to an unsigned type turns a negative value into a very large one, so the single
  // comparison below covers both ends of the range.
  const auto index = static_cast<std::size_t>(group);
  // A value outside the enum, such as 7 or -1 cast to BasicDataGroup, gives an empty string rather
  // than null, so the result can be printed without a check.
  return index < kBasicDataGroupCount ? kGroupNames[index] : "";
}

}  // namespace CorvantSpace
