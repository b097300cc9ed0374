// The text of a REAL column value: the shortest text that reads back to the
// same double (not the 15-digit text of doubleTostring, which is
// string_helper/fifteen_digit_text.h), exactly as std::to_chars(first,
// last, value) writes it.
//
// Internal to the persistence framework; both stores write their REAL texts
// with it, so that a value reads back as the same text from either.
#ifndef CORVANT_FRAMEWORK_REAL_TEXT_H
#define CORVANT_FRAMEWORK_REAL_TEXT_H

#include <string>

#include "common/slot_text.h"

namespace CorvantSpace::internal {

// Room that writeRealText may need: sign, 17 digits, point, exponent.
constexpr int kRealTextCapacity = 32;

// Writes the text of `value` at `first` (at least kRealTextCapacity bytes)
// and returns the end of it. The bytes are those of std::to_chars(first,
// last, value): the shortest round-trip digits, fixed or scientific form,
// whichever is shorter (fixed on a tie). Values of up to 15 significant
// digits, as engineering values are, take a quick path; the others go to
// std::to_chars itself.
char* writeRealText(char* first, double value);

// Sets `text` to the text writeRealText writes for `value`, in the room
// the string already has (a TableRecord slot keeps it from row to row).
void assignRealText(std::string& text, double value);

// Reads a REAL value text: true, with `value` set, when [first, last) is
// wholly a number as std::from_chars(first, last, value) reads it, with
// the same double; false when it is not. Texts of an optional '-' and at
// most 15 digits with an optional point between digits, as writeRealText
// and the mappers write engineering values, take a quick exact path; the
// others go to std::from_chars itself.
[[nodiscard]] bool readRealText(const char* first, const char* last, double& value);

// The quick path of writeRealText alone: the same bytes when `value` has a
// text of at most 22 decimals whose digits stay below 2^50 (every value
// n / 10^k with 0 < n < 10^15 and k <= 22 has one), and null, with nothing
// written, for every other value.
char* writeShortRealText(char* first, double value);

}  // namespace CorvantSpace::internal

#endif  // CORVANT_FRAMEWORK_REAL_TEXT_H
