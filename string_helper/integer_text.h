// int2String's writer, for the members and the record's mapper.
#ifndef CORVANT_STRING_HELPER_INTEGER_TEXT_H
#define CORVANT_STRING_HELPER_INTEGER_TEXT_H

#include <cstddef>

namespace CorvantSpace {
namespace internal {

// Room that writeIntegerText needs: 20 digits, a sign and spare bytes.
constexpr std::size_t kIntegerTextCapacity = 24;

// "%lld" of `value` in buffer[0..kIntegerTextCapacity); returns where the
// text begins. The text ends at buffer + kIntegerTextCapacity.
char* writeIntegerText(long long value, char* buffer);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_INTEGER_TEXT_H
