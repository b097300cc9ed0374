// The text of a REAL column value: the shortest text that reads back to the
// same double, exactly as std::to_chars(first, last, value) writes it.
//
// Internal to libcorvant_persistence.
#ifndef CORVANT_FRAMEWORK_SQLITE_REALTEXT_H
#define CORVANT_FRAMEWORK_SQLITE_REALTEXT_H

namespace CorvantSpace {

// Room that writeRealText may need: sign, 17 digits, point, exponent.
constexpr int kRealTextCapacity = 32;

// Writes the text of `value` at `first` (at least kRealTextCapacity bytes)
// and returns the end of it. The bytes are those of std::to_chars(first,
// last, value): the shortest round-trip digits, fixed or scientific form,
// whichever is shorter (fixed on a tie). Values of up to 15 significant
// digits, as engineering values are, take a quick path; the others go to
// std::to_chars itself.
char* writeRealText(char* first, double value);

}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_SQLITE_REALTEXT_H
