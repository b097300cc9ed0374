// bytes({0xA1, 'x', 0}): a text made of the given byte values, NUL included,
// for tables of test cases that need bytes outside ASCII.
#ifndef CORVANT_TESTS_TEST_SUPPORT_BYTES_H
#define CORVANT_TESTS_TEST_SUPPORT_BYTES_H

#include <initializer_list>
#include <string>

namespace CorvantSpace {
namespace testing {

inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  s.reserve(values.size());
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_TEST_SUPPORT_BYTES_H
