#include "framework/Mapper.h"

namespace CorvantSpace {

// Defined here as well, so that the DLL exports it (see DAO::kNewRecordId).
constexpr int TableRecord::kMaxColumns;

std::string TableRecord::getColumnValue(std::string name) {
  for (int i = 0; i < kMaxColumns; ++i) {
    if (columnNames[i] == name) return columnValues[i];
  }
  return std::string();
}

Mapper::Mapper() = default;
Mapper::~Mapper() = default;

subDBMapper::subDBMapper() = default;
subDBMapper::~subDBMapper() = default;

}  // namespace CorvantSpace
