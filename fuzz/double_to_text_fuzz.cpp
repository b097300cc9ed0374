// doubleTostring on fuzzed doubles (every 8 bytes of the input, and the
// value that strtod reads from the input as text) against snprintf("%.15g")
// in the "C" locale, and the round trip through stringTodouble: the value
// read back is the one strtod reads from the "%.15g" text.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "string_helper/StringHelper.h"

using CorvantSpace::StringHelper;
using CorvantSpace::testing::hexFloat;

namespace {

void checkOne(double value) {
  const std::string written = StringHelper::doubleTostring(value);
  if (std::isnan(value)) {
    // The text of a not-a-number is the implementation's; it reads back as one.
    FUZZ_CHECK(written == "nan" || written == "-nan", "doubleTostring(NaN) = \"" + written + "\"");
    FUZZ_CHECK(std::isnan(StringHelper::stringTodouble(written)), "stringTodouble(\"" + written + "\")");
    return;
  }
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.15g", value);
  FUZZ_CHECK(written == expected, "doubleTostring(" + hexFloat(value) + ") = \"" + written + "\", %.15g gives \"" +
                                      expected + "\"");
  const double back = StringHelper::stringTodouble(written);
  const double reference = std::strtod(expected, nullptr);
  FUZZ_CHECK(std::memcmp(&back, &reference, sizeof back) == 0,
             "stringTodouble(\"" + written + "\") = " + hexFloat(back) + ", strtod gives " + hexFloat(reference));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + sizeof(double) <= size; at += sizeof(double)) {
    double value;
    std::memcpy(&value, data + at, sizeof value);
    checkOne(value);
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkOne(std::strtod(text.c_str(), nullptr));
  return 0;
}
