// Values that another client stored in a record's columns, each with the
// member value the library must read from it: the shape that the SQLite
// store's test and the contract suite share.
#ifndef CORVANT_TESTS_TEST_SUPPORT_FOREIGN_VALUES_H
#define CORVANT_TESTS_TEST_SUPPORT_FOREIGN_VALUES_H

#include <gtest/gtest.h>

#include <vector>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"

namespace CorvantSpace::testing {

struct ForeignValue {
  const char* column;
  const char* sql;  // the value as the other client wrote it in SQL
  double expected;  // an integer member compares as int
};

// Each case's member of `found` holds the value expected of it.
inline void expectForeignValues(const BasicDataDAO& found, const std::vector<ForeignValue>& cases) {
  for (const ForeignValue& c : cases) {
    const BasicDataColumn* column = findBasicDataColumn(c.column);
    ASSERT_NE(column, nullptr) << c.column;
    if (column->isInteger()) {
      EXPECT_EQ(found.*column->intMember, static_cast<int>(c.expected)) << c.column << " = " << c.sql;
    } else {
      EXPECT_EQ(found.*column->realMember, c.expected) << c.column << " = " << c.sql;
    }
  }
}

}  // namespace CorvantSpace::testing

#endif  // CORVANT_TESTS_TEST_SUPPORT_FOREIGN_VALUES_H
