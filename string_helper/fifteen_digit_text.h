// doubleTostring's writer, for the member and the record's mapper: the
// 15-significant-digit text (not the shortest round trip of a store's REAL
// text, which is framework/real_text.h).
#ifndef CORVANT_STRING_HELPER_FIFTEEN_DIGIT_TEXT_H
#define CORVANT_STRING_HELPER_FIFTEEN_DIGIT_TEXT_H

#include <cstddef>

namespace CorvantSpace {
namespace internal {

// Room that writeFifteenDigitText needs (the text itself is at most 24 bytes; the
// writer copies whole blocks of digits).
constexpr std::size_t kFifteenDigitTextCapacity = 48;

// "%.15g" of `value` in the "C" locale at buffer[0..kFifteenDigitTextCapacity);
// returns the end of the text. A NaN is "nan", or "-nan" when its sign bit
// is set, as the GNU C library prints it.
char* writeFifteenDigitText(double value, char* buffer);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_FIFTEEN_DIGIT_TEXT_H
