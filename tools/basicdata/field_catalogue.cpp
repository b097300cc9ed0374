/*
 * Answers questions about single columns of the basic data table: their symbol, their value in a
 * record, whether that is entered, and their group. The functions keep no state; they read the
 * column table and, for values, the record passed in. A column says through isInteger which of its
 * two member pointers applies, and the code here asks that before using either. The JSON list
 * draws on the same table and symbols, so it follows a change to them.
 */
#include "tools/basicdata/field_catalogue.h"

#include <nlohmann/json.hpp>

#include "tools/basicdata/markup_text.h"
#include "tools/basicdata/value_text.h"

namespace CorvantSpace::tool {
namespace {

// Keyed by pointer to member, so renaming a member breaks the build here instead of silently
// losing its symbol.
struct MemberSymbol {
  double BasicDataDAO::*member;
  const char* symbol;
};

// The symbols of the real members; the integer members are flags and codes.
const MemberSymbol kSymbols[] = {
    {&BasicDataDAO::CAWL_49, "A_WL"},
    {&BasicDataDAO::CAdk_49, "A_dk"},
    {&BasicDataDAO::CB1_49, "B_1"},
    {&BasicDataDAO::CBallastDraught_1, "T_bal"},
    {&BasicDataDAO::CBlockCoefficient_1, "C_B"},
    {&BasicDataDAO::CBlockCoefficient_Tbal_49, "C_B,bal"},
    {&BasicDataDAO::CD1Distance_1, "D_1"},
    {&BasicDataDAO::CDeepestEquilibriumWaterline_49, "T_deq"},
    {&BasicDataDAO::CDesignDraughtDeadweight_1, "DWT"},
    {&BasicDataDAO::CDesignDraughtDisplace_1, "Δ"},
    {&BasicDataDAO::CDesignDraught_1, "T"},
    {&BasicDataDAO::CDesignSpeed_1, "V"},
    {&BasicDataDAO::CEmeBallDraught_1, "T_eb"},
    {&BasicDataDAO::CFPLLtoFPDistance_1, "x_LL,FP"},
    {&BasicDataDAO::CFPMinDraught_1, "T_FP,min"},
    {&BasicDataDAO::CFPSlamDraughtEmpty_1, "T_sl,e"},
    {&BasicDataDAO::CFPSlamDraughtFull_1, "T_sl,f"},
    {&BasicDataDAO::CFreeboardlength_1, "L_LL"},
    {&BasicDataDAO::CFullLoadDraught_1, "T_fl"},
    {&BasicDataDAO::CHeavyBallastDraught_1, "T_hb"},
    {&BasicDataDAO::CKeelthick_1, "t_k"},
    {&BasicDataDAO::CLPP_1, "L_pp"},
    {&BasicDataDAO::CLWL_1, "L_WL"},
    {&BasicDataDAO::CLengthOverall_1, "L_OA"},
    {&BasicDataDAO::CLightShipWeight_1, "LWT"},
    {&BasicDataDAO::CMinimumDraughtAP_49, "T_min,AP"},
    {&BasicDataDAO::CMinimumDraughtFP_49, "T_min,FP"},
    {&BasicDataDAO::CMldDsipAtSD_1, "Δ_sc"},
    {&BasicDataDAO::CMouldedBreadth_1, "B"},
    {&BasicDataDAO::CMouldedDepth_1, "D"},
    {&BasicDataDAO::COuterPlaThick_1, "t_s"},
    {&BasicDataDAO::CRuleLength_1, "L"},
    {&BasicDataDAO::CScantlingDraught_1, "T_sc"},
    {&BasicDataDAO::CSummerDeadweight_1, "DWT_s"},
    {&BasicDataDAO::CSummerLoadLDraught_7, "T_s"},
    {&BasicDataDAO::CWaterlineCoefficient_Tbal_49, "C_W,bal"},
    {&BasicDataDAO::CWaterlineCoefficient_Tsc_49, "C_W,sc"},
    {&BasicDataDAO::CZf_49, "Z_f"},
};

}  // namespace

// Searches kSymbols for the column's member pointer. A real member without an entry also gives "",
// so a new one shows no symbol until it is added there. The result is a string literal and stays
// valid for the whole run.
const char* symbolOf(const BasicDataColumn& column) {
  if (column.isInteger()) return "";
  for (const MemberSymbol& entry : kSymbols) {
    if (entry.member == column.realMember) return entry.symbol;
  }
  return "";
}

// Splits at the first underscore: "C_B,bal" becomes "C", then "B,bal" between the two subscript
// strings. Those strings are inserted unescaped, so they must be markup.
std::string symbolMarkup(const BasicDataColumn& column, const char* subscriptOpen, const char* subscriptClose) {
  const std::string_view symbol = symbolOf(column);
  const std::size_t underscore = symbol.find('_');
  // Without an underscore the length is npos, and substr takes the whole symbol, as for "Δ".
  std::string out = escapeMarkup(std::string(symbol.substr(0, underscore)));
  if (underscore != std::string_view::npos) {
    out += subscriptOpen;
    out += escapeMarkup(std::string(symbol.substr(underscore + 1)));
    out += subscriptClose;
  }
  return out;
}

// Counts the bytes that start a character: "Δ_sc" is 5 bytes but gives 4. Combining or
// double-width characters still count as one each.
std::size_t displayWidth(std::string_view text) {
  std::size_t width = 0;
  for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // not a continuation byte
  return width;
}

// The pointers lead into the column table itself, not to copies, so callers can compare columns by
// address. A group without columns gives an empty list.
std::vector<const BasicDataColumn*> columnsOfGroup(BasicDataGroup group) {
  std::vector<const BasicDataColumn*> columns;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    if (basicDataColumns()[i].group == group) columns.push_back(&basicDataColumns()[i]);
  }
  return columns;
}

double columnValue(const BasicDataDAO& record, const BasicDataColumn& column) {
  return column.isInteger() ? static_cast<double>(record.*(column.intMember)) : record.*(column.realMember);
}

// Tests for exactly zero, so a negative value counts as entered, and an integer flag set to 0 does
// not.
bool isEntered(const BasicDataDAO& record, const BasicDataColumn& column) {
  return columnValue(record, column) != 0.0;
}

std::string valueWithUnit(const BasicDataDAO& record, const BasicDataColumn& column) {
  std::string text = memberText(record, column);
  // The unit must be a string, "" when there is none; a null pointer would be dereferenced here.
  if (*column.unit != '\0') {
    text += ' ';
    text += column.unit;
  }
  return text;
}

// ordered_json keeps the keys in the order written here, where plain json would sort them by name.
std::string formatFieldsJson() {
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    fields.push_back({{"name", column.name},
                      {"symbol", symbolOf(column)},
                      {"type", typeName(column)},
                      {"unit", column.unit},
                      {"group", basicDataGroupName(column.group)},
                      {"description", column.description}});
  }
  // dump leaves characters such as "Δ" as UTF-8 and throws on text that is not valid UTF-8.
  return fields.dump(2) + "\n";
}

}  // namespace CorvantSpace::tool
