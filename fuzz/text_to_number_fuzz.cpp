// string2int, string2long and stringTodouble on any bytes, against the C
// library in the "C" locale: strtoll clamped to the 32-bit range (empty text
// 0) and strtod. Also int2String / long2String against "%d" and their round
// trip, on integers taken from the same bytes.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "string_helper/StringHelper.h"

using CorvantSpace::StringHelper;
using CorvantSpace::testing::escaped;
using CorvantSpace::testing::hexFloat;

namespace {

int clampedStrtoll(const std::string& text) {
  if (text.empty()) return 0;
  long long value = std::strtoll(text.c_str(), nullptr, 10);  // stops at the first NUL
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool sameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;  // -0.0 differs from 0.0
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const int expectedInt = clampedStrtoll(text);
  const int gotInt = StringHelper::string2int(text);
  FUZZ_CHECK(gotInt == expectedInt, "string2int(\"" + escaped(text) + "\") = " + std::to_string(gotInt) +
                                        ", strtoll clamped gives " + std::to_string(expectedInt));
  const long gotLong = StringHelper::string2long(text);
  FUZZ_CHECK(gotLong == expectedInt, "string2long(\"" + escaped(text) + "\") = " + std::to_string(gotLong) +
                                         ", strtoll clamped gives " + std::to_string(expectedInt));

  const double expectedDouble = std::strtod(text.c_str(), nullptr);
  const double gotDouble = StringHelper::stringTodouble(text);
  FUZZ_CHECK(sameDouble(gotDouble, expectedDouble), "stringTodouble(\"" + escaped(text) + "\") = " +
                                                        hexFloat(gotDouble) + ", strtod gives " +
                                                        hexFloat(expectedDouble));

  // Integers from the bytes themselves: the text is "%d", and reads back.
  if (size >= sizeof(int)) {
    int value;
    std::memcpy(&value, data, sizeof value);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    const std::string written = StringHelper::int2String(value);
    FUZZ_CHECK(written == buffer, "int2String(" + std::string(buffer) + ") = \"" + escaped(written) + "\"");
    FUZZ_CHECK(StringHelper::long2String(value) == buffer, "long2String(" + std::string(buffer) + ")");
    FUZZ_CHECK(StringHelper::string2int(written) == value, "string2int(int2String(" + std::string(buffer) + "))");
    FUZZ_CHECK(StringHelper::string2long(written) == value, "string2long(long2String(" + std::string(buffer) + "))");
  }
  return 0;
}
