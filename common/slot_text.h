// The text of a TableRecord slot, set in the room its string already has.
// Header-only, for the stores' readers and the record's mapper.
#ifndef CORVANT_COMMON_SLOT_TEXT_H
#define CORVANT_COMMON_SLOT_TEXT_H

#include <cstddef>
#include <string>

namespace CorvantSpace {
namespace internal {

// Sets `text` to the `size` bytes at `bytes`, in the room it already has
// (a slot keeps it from row to row): cheaper than assign() for the short
// texts of a row's slots.
inline void assignSlotText(std::string& text, const char* bytes, std::size_t size) {
  text.clear();
  text.append(bytes, size);
}

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_COMMON_SLOT_TEXT_H
