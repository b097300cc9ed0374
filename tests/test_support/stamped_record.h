// Records whose 44 values all come from one number (the stamp), so that a
// row mixed from two saves, or a value from no save at all, shows.
#ifndef CORVANT_TESTS_TEST_SUPPORT_STAMPED_RECORD_H
#define CORVANT_TESTS_TEST_SUPPORT_STAMPED_RECORD_H

#include <cstddef>

#include "basic_data/BasicDataColumns.h"
#include "basic_data/BasicDataDAO.h"

namespace CorvantSpace {
namespace testing {

// Stamps from 1 to 20,000,000 keep every value exact in 15 digits and
// inside an int.
inline void stampValues(BasicDataDAO& d, int stamp) {
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    if (column.isInteger()) {
      d.*column.intMember = stamp * 100 + static_cast<int>(i);
    } else {
      d.*column.realMember = stamp + static_cast<double>(i) / 8;
    }
  }
}

// The stamp that all 44 values of `d` come from, or -1 when they do not all
// come from one stamp.
inline int stampOf(const BasicDataDAO& d) {
  const int stamp = (d.CBilgeKeel_1 - 4) / 100;
  BasicDataDAO expected;
  stampValues(expected, stamp);
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    if (column.isInteger() ? d.*column.intMember != expected.*column.intMember
                           : d.*column.realMember != expected.*column.realMember) {
      return -1;
    }
  }
  return stamp;
}

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_TEST_SUPPORT_STAMPED_RECORD_H
