// stringTodouble's reader, for the members and the record's mapper.
#ifndef CORVANT_STRING_HELPER_DOUBLE_READER_H
#define CORVANT_STRING_HELPER_DOUBLE_READER_H

namespace CorvantSpace {
namespace internal {

// strtod's reading of [first, last) in the "C" locale: the double nearest to
// the number the text begins with (number_scan.h), an infinity beyond the
// range, zero or a subnormal below it, the quiet NaN of the sign read for
// "nan"; 0.0 when the text begins with no number. Never fails.
double readDouble(const char* first, const char* last);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_DOUBLE_READER_H
