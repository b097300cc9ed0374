// The basicdata tool's forms of a whole record: an aligned text table, JSON
// and CSV out; JSON and CSV in.
//
// Every value is written as the table holds it (int2String, doubleTostring),
// and JSON numbers carry exactly that text, so an export read back gives the
// stored doubles bit for bit.
#ifndef CORVANT_TOOLS_BASICDATA_RECORDFORMATS_H
#define CORVANT_TOOLS_BASICDATA_RECORDFORMATS_H

#include <array>
#include <string>

#include "tools/basicdata/ValueText.h"

namespace basicdata_tool {

// One line per value, "id" first, then the 44 members in order: name, type
// and value in aligned columns.
std::string formatText(const BasicDataDAO& record);
// One JSON object: "id", then the 44 members in order, each a JSON number.
// A value that is not finite (only another program can have stored one) is
// written as null.
std::string formatJson(const BasicDataDAO& record);
// A header line "id,CAWL_49,..." and one row of values, each line ending in
// "\n".
std::string formatCsv(const BasicDataDAO& record);
// The 44 members in order, one line each: name and type, aligned.
std::string formatFields();

// A whole record read from a file: every one of the 44 members, and the id
// when the file gave one.
struct ImportedRecord {
  std::array<MemberValue, CorvantSpace::kBasicDataColumnCount> values{};
  bool hasId = false;
  int id = 0;
};

// Reads a record from JSON text: one object whose keys are "id" (optional,
// an integer) and each of the 44 members exactly once, every value a JSON
// number that fits its member. Anything else is refused, with the reason in
// `error`, and `out` is left as it was.
bool parseJsonRecord(const std::string& text, ImportedRecord& out, std::string& error);
// Reads a record from CSV text: a header line of column names ("id"
// optional, the 44 members each exactly once, any order) and one row of
// values. Fields may be quoted ("..." with "" for a quote); lines end in
// "\n" or "\r\n"; a UTF-8 byte-order mark and empty lines after the row are
// allowed. Anything else is refused, with the reason in `error`.
bool parseCsvRecord(const std::string& text, ImportedRecord& out, std::string& error);

}  // namespace basicdata_tool

#endif  // CORVANT_TOOLS_BASICDATA_RECORDFORMATS_H
