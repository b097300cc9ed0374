// The text of a REAL column value as the framework's store writes it
// (framework/real_text.cpp, compiled in) against its definition,
// std::to_chars: on every 8 bytes of the input taken as a double, and on
// values of few decimals (n / 10^k), the quick path's own ground, with their
// neighbours; those of fewer than 16 digits and at most 22 decimals must take
// the quick path. The input as a text is read back (readRealText) as
// std::from_chars reads it.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "framework/real_text.h"
#include "fuzz/fuzz_check.h"

namespace {

void checkOne(double value) {
  char ours[CorvantSpace::internal::kRealTextCapacity];
  char* end = CorvantSpace::internal::writeRealText(ours, value);
  char reference[64];
  auto result = std::to_chars(reference, reference + sizeof reference, value);
  const std::string a(ours, end);
  const std::string b(reference, result.ptr);
  char bits[64];
  std::snprintf(bits, sizeof bits, "%a", value);
  FUZZ_CHECK(a == b, std::string("value ") + bits + ": wrote \"" + a + "\", std::to_chars \"" + b + "\"");
}

// The input as a value text, read as std::from_chars reads it.
void checkRead(const char* first, const char* last) {
  double theirs = 0;
  const auto [end, ec] = std::from_chars(first, last, theirs);
  const bool accepted = ec == std::errc() && end == last;
  double ours = 0;
  const bool read = CorvantSpace::internal::readRealText(first, last, ours);
  const std::string text(first, last);
  FUZZ_CHECK(read == accepted, "text \"" + text + "\": readRealText and std::from_chars disagree on accepting it");
  if (read && accepted && !(std::isnan(ours) && std::isnan(theirs))) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, &ours, sizeof a);
    std::memcpy(&b, &theirs, sizeof b);
    FUZZ_CHECK(a == b, "text \"" + text + "\": readRealText and std::from_chars read different doubles");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkRead(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
  for (std::size_t at = 0; at + sizeof(double) <= size; at += sizeof(double)) {
    double value;
    std::memcpy(&value, data + at, sizeof value);
    checkOne(value);
    // The same bits as digits and a decimal scale: n / 10^k.
    std::int64_t n;
    std::memcpy(&n, data + at, sizeof n);
    const int k = static_cast<int>(static_cast<std::uint64_t>(n) >> 59);  // 0..31
    const double scale = std::pow(10.0, k);
    const double few = static_cast<double>(n % 1000000000000000LL) / scale;
    checkOne(few);
    // Fewer than 16 digits and at most 22 decimals: the quick path's own
    // ground, which it must serve itself rather than hand to std::to_chars.
    if (few != 0 && k <= 22) {
      char quick[CorvantSpace::internal::kRealTextCapacity];
      char bits[64];
      std::snprintf(bits, sizeof bits, "%a", few);
      FUZZ_CHECK(CorvantSpace::internal::writeShortRealText(quick, few) != nullptr,
                 std::string("value ") + bits + " did not take the quick path");
    }
    checkOne(std::nextafter(few, 0.0));
    checkOne(std::nextafter(few, HUGE_VAL));
  }
  return 0;
}
