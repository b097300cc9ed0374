// string2int's reader, for the members and the record's mapper.
#ifndef CORVANT_STRING_HELPER_INTEGER_READER_H
#define CORVANT_STRING_HELPER_INTEGER_READER_H

namespace CorvantSpace {
namespace internal {

// atoi's reading of [first, last) in the "C" locale (white space
// " \t\n\v\f\r", one optional sign, the longest run of decimal digits),
// clamped to [-2147483648, 2147483647]; 0 when no digit follows. A run of
// any length clamps.
int readInt32(const char* first, const char* last);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_INTEGER_READER_H
