// doubleTostring's writer, for the member and the record's mapper.
#ifndef CORVANT_STRING_HELPER_DOUBLE_TEXT_H
#define CORVANT_STRING_HELPER_DOUBLE_TEXT_H

#include <cstddef>

namespace CorvantSpace {
namespace internal {

// Room that writeDoubleText needs (the text itself is at most 24 bytes; the
// writer copies whole blocks of digits).
constexpr std::size_t kDoubleTextCapacity = 48;

// "%.15g" of `value` in the "C" locale at buffer[0..kDoubleTextCapacity);
// returns the end of the text. A NaN is "nan", or "-nan" when its sign bit
// is set, as the GNU C library prints it.
char* writeDoubleText(double value, char* buffer);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_DOUBLE_TEXT_H
