// Every stored row of the basic-data table as the framework reads it, with
// what each of the 44 columns holds: the tool's window on values and rows
// that other programs wrote. It reads through the framework's own finder,
// with a record class of its own whose mapper notes each column's stored
// type before the basic-data mapper reads the row.
#ifndef CORVANT_TOOLS_BASICDATA_STORED_ROWS_H
#define CORVANT_TOOLS_BASICDATA_STORED_ROWS_H

#include <memory>
#include <string>
#include <vector>

#include "basic_data/BasicDataDAO.h"
#include "framework/ResultMsg.h"
#include "tools/basicdata/value_text.h"

namespace CorvantSpace {
namespace tool {

// A column value that the record cannot keep as it is, so that saving the
// row would replace it: its column, and the stored value for messages.
struct ForeignValue {
  const BasicDataColumn* column = nullptr;
  std::string shown;  // "\"18 m\"", "NULL", "2.5", "a blob of 3 bytes"
};

struct StoredRow {
  std::unique_ptr<BasicDataDAO> record;  // as BasicDataDAO::FindAll reads it
  std::vector<ForeignValue> foreign;     // in column order
};

// "CLPP_1 (\"18 m\"), CZf_49 (NULL)", for messages.
std::string describeForeignValues(const std::vector<ForeignValue>& values);

// Reads every row of the table in the open database, by ascending id (the
// first is the one BasicDataDAO::FindAll finds). Answers the framework's
// result; `rows` is empty when the table is missing or empty.
ResultMsg readStoredRows(std::vector<StoredRow>& rows);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_STORED_ROWS_H
