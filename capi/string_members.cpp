// The C interface's thirty StringHelper members: each converts its
// arguments, calls the member, and hands its result out as corvant.h says.
#include <cstring>
#include <string>

#include "capi/boundary.h"
#include "capi/string_list.h"
#include "corvant/corvant.h"
#include "string_helper/StringHelper.h"
#include "string_helper/path_type.h"
#include "string_helper/platform/platform.h"

using namespace CorvantSpace;

namespace {

// A text result: what `make(function)` gives, as a new text; null when it
// failed.
template <typename Make>
char* textResult(const char* function, size_t* resultLength, Make&& make) {
  // The member's result and the copy handed to the host are both made inside the guard, so an
  // exception from either becomes a null result. The name comes in as a parameter because __func__
  // here would name this helper, not the exported function.
  return capi::guardValue(function, static_cast<char*>(nullptr),
                          [&](const char* fn) { return capi::newText(make(fn), resultLength); });
}

// The byte that a C int names, as memchr takes it.
char byteOf(int32_t c) { return static_cast<char>(static_cast<unsigned char>(c & 0xFF)); }

// A predicate's answer: 1 or 0 (-1 when it failed).
template <typename Test>
int32_t predicate(const char* function, Test&& test) {
  // The fallback of -1 lies outside the two real answers, so a host can tell a failed test from a
  // false one.
  return capi::guardValue(function, int32_t{-1}, [&](const char* fn) { return int32_t{test(fn) ? 1 : 0}; });
}

// The length of the NUL-terminated text in `buffer`, found within
// `capacity` bytes; refused (ResultCode::kMisuse) when there is none.
size_t terminatedLength(const char* buffer, size_t capacity, const char* function) {
  capi::requireNotNull(buffer, function, "the buffer");
  // The search is bounded by the capacity, where strlen would run past a buffer that holds no NUL.
  // A capacity of 0 finds none and is refused, so a caller that gets a length back knows that the
  // capacity is at least 1.
  const void* nul = std::memchr(buffer, 0, capacity);
  if (!nul) {
    throw capi::refusal(ResultCode::kMisuse, function,
                        "no NUL within the buffer's " + std::to_string(capacity) + " bytes");
  }
  return static_cast<size_t>(static_cast<const char*>(nul) - buffer);
}

// Writes `result` and a NUL at `buffer` when they fit in `capacity` bytes;
// else refuses (ResultCode::kRange) and leaves the buffer alone. The length
// goes to *resultLength either way.
int32_t writeInPlace(const std::string& result, char* buffer, size_t capacity, size_t* resultLength,
                     const char* function) {
  // Stored before the size check, because a refused caller needs it to grow its buffer:
  // corvant::string_replace in corvant.hpp resizes to this length plus one and calls again.
  if (resultLength) *resultLength = result.size();
  // Equality is refused too, as the NUL needs a byte of its own: with a capacity of 8, a result of
  // 7 bytes fits and one of 8 needs 9. The throw comes before any write, which keeps the buffer as
  // it was.
  if (result.size() >= capacity) {
    throw capi::refusal(ResultCode::kRange, function,
                        "the result of " + std::to_string(result.size()) + " bytes and its NUL need " +
                            std::to_string(result.size() + 1) + " bytes; the buffer has " + std::to_string(capacity));
  }
  std::memcpy(buffer, result.c_str(), result.size() + 1);
  return ResultCode::kOk;
}

// GBKToUTF8 / UTF8ToGBK of (text, length): the member's conversion, of the
// text up to its first NUL, through the seam as the member calls it, but
// without the member's copy of the argument where the seam can do without
// a NUL after the text (or the text has one). Elsewhere the member's way.
std::string convertCodePage(const char* text, size_t length, const char* function,
                            void (*convert)(const char*, std::size_t, std::string&)) {
  // memchr must not be given a null pointer, even with a length of 0, so a null text skips the
  // search and is left to textArgument below.
  const char* nul = text ? static_cast<const char*>(std::memchr(text, 0, length)) : nullptr;
  // The copy is made in two cases: a null text, which textArgument has to judge by its length, and
  // a text without a NUL on a platform whose conversion may read past the length given. The copy's
  // c_str() supplies the NUL that such a conversion needs.
  if (!text || (!nul && !internal::platform::kCodePagesReadOnlyTheLengthGiven)) {
    const std::string copy = capi::textArgument(text, length, function);
    std::string out;
    convert(copy.c_str(), std::strlen(copy.c_str()), out);
    return out;
  }
  std::string out;
  // Stops at the first NUL when there is one: for the five bytes "ab", NUL, "cd" the length passed
  // is 2. Without a NUL the whole length is converted, straight from the caller's memory.
  convert(text, nul ? static_cast<size_t>(nul - text) : length, out);
  return out;
}

// A trim in place: `trim` applied to the text, the result moved to its
// start, a NUL after it when it got shorter.
template <typename Trim>
int32_t trimInPlace(const char* function, char* text, size_t length, size_t* resultLength, Trim trim) {
  return capi::guardCode(function, [&](const char* fn) {
    // The trim works on a copy, so a failure before the write below leaves the caller's text
    // untouched.
    std::string value = capi::textArgument(text, length, fn);
    trim(value);
    // Nothing is written unless the text got shorter, so a caller may pass exactly `length` bytes
    // with no room for a NUL. When it did, the NUL lands inside those bytes: "  ab " (5 bytes)
    // trimmed on the left becomes "ab " with the NUL at index 3.
    if (value.size() < length) {
      std::memcpy(text, value.data(), value.size());
      text[value.size()] = '\0';
    }
    if (resultLength) *resultLength = value.size();
    return ResultCode::kOk;
  });
}

}  // namespace

extern "C" {

// ---- Numbers and text -------------------------------------------------------

char* corvant_int_to_string(int32_t value, size_t* result_length) {
  // __func__ is taken here, outside the lambda, since inside one it would name the lambda's
  // operator(). The lambda ignores the name it is given because a number needs no check that could
  // refuse it.
  return textResult(__func__, result_length, [&](const char*) { return StringHelper::int2String(value); });
}

char* corvant_long_to_string(int32_t value, size_t* result_length) {
  return textResult(__func__, result_length, [&](const char*) { return StringHelper::long2String(value); });
}

char* corvant_double_to_string(double value, size_t* result_length) {
  return textResult(__func__, result_length, [&](const char*) { return StringHelper::doubleTostring(value); });
}

int32_t corvant_string_to_int(const char* text, size_t length) {
  return capi::guardValue(__func__, int32_t{0}, [&](const char* fn) {
    // The fallback 0 is also a valid answer, so the result alone does not tell a failed call from
    // the text "0".
    return int32_t{StringHelper::string2int(capi::textArgument(text, length, fn))};
  });
}

int32_t corvant_string_to_long(const char* text, size_t length) {
  return capi::guardValue(__func__, int32_t{0}, [&](const char* fn) {
    // A cast where string2int has braces: long is 64 bits on some platforms, and braces would
    // reject the narrowing at compile time.
    return static_cast<int32_t>(StringHelper::string2long(capi::textArgument(text, length, fn)));
  });
}

double corvant_string_to_double(const char* text, size_t length) {
  return capi::guardValue(__func__, 0.0, [&](const char* fn) {
    return StringHelper::stringTodouble(capi::textArgument(text, length, fn));
  });
}

// ---- Character sets ---------------------------------------------------------

char* corvant_gbk_to_utf8(const char* text, size_t length, size_t* result_length) {
  return textResult(__func__, result_length,
                    [&](const char* fn) { return convertCodePage(text, length, fn, internal::platform::ansiToUtf8); });
}

int32_t corvant_gbk_to_utf8_in_place(char* buffer, size_t capacity, size_t* result_length) {
  return capi::guardCode(__func__, [&](const char* fn) {
    const size_t length = terminatedLength(buffer, capacity, fn);
    // Converts directly in the buffer when even the largest result fits. With a capacity of 16 the
    // limit is 15 / 3 = 5 bytes, which can grow to 15 and leave one for the NUL. The subtraction
    // cannot wrap, as terminatedLength has found a NUL within the capacity.
    if (length <= (capacity - 1) / 3) {
      // The member's own room: three bytes per input byte and the NUL.
      char* text = buffer;
      // The member takes its pointer by reference, so it gets a local one; `buffer` still marks
      // the caller's start for the strlen that follows.
      StringHelper::GBKToUTF8(text);
      if (result_length) *result_length = std::strlen(buffer);
      return ResultCode::kOk;
    }
    // A longer text may still fit, since not every character triples. It is converted into a
    // separate string first, and writeInPlace then decides by the real size, with the buffer still
    // intact if it refuses.
    return writeInPlace(StringHelper::GBKToUTF8(std::string(buffer, length)), buffer, capacity, result_length, fn);
  });
}

char* corvant_utf8_to_gbk(const char* text, size_t length, size_t* result_length) {
  return textResult(__func__, result_length,
                    [&](const char* fn) { return convertCodePage(text, length, fn, internal::platform::utf8ToAnsi); });
}

int32_t corvant_utf8_to_gbk_in_place(char* buffer, size_t capacity, size_t* result_length) {
  return capi::guardCode(__func__, [&](const char* fn) {
    // Called for its checks alone: it refuses a null buffer or one without a NUL before the member
    // reads it. The length is not needed, because the result never outgrows the input.
    terminatedLength(buffer, capacity, fn);
    char* text = buffer;
    StringHelper::UTF8ToGBK(text);
    if (result_length) *result_length = std::strlen(buffer);
    return ResultCode::kOk;
  });
}

// ---- Hexadecimal text -------------------------------------------------------

char* corvant_string_to_hex(const char* bytes, size_t length, size_t* result_length) {
  return textResult(__func__, result_length,
                    [&](const char* fn) { return StringHelper::StringToHex(capi::textArgument(bytes, length, fn)); });
}

char* corvant_hex_to_str(const char* hex, size_t length, size_t* result_length) {
  // The result can hold NUL bytes: "4100" gives the byte 0x41 and a NUL, so a host needs
  // *result_length, as strlen would stop at 1.
  return textResult(__func__, result_length,
                    [&](const char* fn) { return StringHelper::HexToStr(capi::textArgument(hex, length, fn)); });
}

// ---- Trimming, case and searching -------------------------------------------

int32_t corvant_trim_left_space(char* text, size_t length, size_t* result_length) {
  return trimInPlace(__func__, text, length, result_length, [](std::string& v) { StringHelper::TrimLeftSpace(v); });
}

int32_t corvant_trim_right_space(char* text, size_t length, size_t* result_length) {
  return trimInPlace(__func__, text, length, result_length, [](std::string& v) { StringHelper::TrimRightSpace(v); });
}

int32_t corvant_trim_space(char* text, size_t length, size_t* result_length) {
  return trimInPlace(__func__, text, length, result_length, [](std::string& v) { StringHelper::TrimSpace(v); });
}

char* corvant_str_to_lower(const char* text, size_t length, size_t* result_length) {
  return textResult(__func__, result_length,
                    [&](const char* fn) { return StringHelper::strToLower(capi::textArgument(text, length, fn)); });
}

char* corvant_str_to_upper(const char* text, size_t length, size_t* result_length) {
  return textResult(__func__, result_length,
                    [&](const char* fn) { return StringHelper::strToUpper(capi::textArgument(text, length, fn)); });
}

char* corvant_str_first_lower(const char* text, size_t length, size_t* result_length) {
  return textResult(__func__, result_length,
                    [&](const char* fn) { return StringHelper::strFirstLower(capi::textArgument(text, length, fn)); });
}

char* corvant_str_first_upper(const char* text, size_t length, size_t* result_length) {
  return textResult(__func__, result_length,
                    [&](const char* fn) { return StringHelper::strFirstUpper(capi::textArgument(text, length, fn)); });
}

int32_t corvant_first_char_index(const char* text, size_t length, int32_t c) {
  return capi::guardValue(__func__, int32_t{-1}, [&](const char* fn) {
    // byteOf keeps the low eight bits, so 321 (0x141) searches for 0x41 and -1 for 0xFF. An answer
    // of -1 means either that the byte is absent or that the call failed.
    return int32_t{StringHelper::firstCharIndex(capi::textArgument(text, length, fn), byteOf(c))};
  });
}

int32_t corvant_last_char_index(const char* text, size_t length, int32_t c) {
  return capi::guardValue(__func__, int32_t{-1}, [&](const char* fn) {
    return int32_t{StringHelper::lastCharIndex(capi::textArgument(text, length, fn), byteOf(c))};
  });
}

int32_t corvant_is_sub_str(const char* text, size_t length, const char* part, size_t part_length) {
  return predicate(__func__, [&](const char* fn) {
    return StringHelper::isSubStr(capi::textArgument(text, length, fn), capi::textArgument(part, part_length, fn));
  });
}

int32_t corvant_string_start_with(const char* text, size_t length, const char* prefix, size_t prefix_length) {
  return predicate(__func__, [&](const char* fn) {
    return StringHelper::stringStartWith(capi::textArgument(text, length, fn),
                                         capi::textArgument(prefix, prefix_length, fn));
  });
}

int32_t corvant_string_end_with(const char* text, size_t length, const char* suffix, size_t suffix_length) {
  return predicate(__func__, [&](const char* fn) {
    return StringHelper::stringEndWith(capi::textArgument(text, length, fn),
                                       capi::textArgument(suffix, suffix_length, fn));
  });
}

// ---- Splitting and replacing ------------------------------------------------

corvant_string_list* corvant_split_string(const char* text, size_t length, const char* delimiters) {
  return capi::guardValue(__func__, static_cast<corvant_string_list*>(nullptr), [&](const char* fn) {
    // The list is owned by the host until corvant_string_list_free deletes it. If splitting
    // throws, the language releases the memory of the unfinished list, so nothing leaks.
    // `delimiters` goes to the member as it came, null included.
    return new corvant_string_list{StringHelper::splitString(capi::textArgument(text, length, fn), delimiters)};
  });
}

int32_t corvant_string_replace(char* text, size_t length, size_t capacity, const char* search, size_t search_length,
                               const char* replacement, size_t replacement_length, size_t* result_length) {
  return capi::guardCode(__func__, [&](const char* fn) {
    capi::requireNotNull(text, fn, "the buffer");
    // A length equal to the capacity is accepted, as the input needs no NUL. The result does: a
    // full buffer of 4 bytes succeeds only if the replacement shrinks the text to 3 or fewer.
    if (length > capacity) {
      throw capi::refusal(ResultCode::kMisuse, fn,
                          "a text of " + std::to_string(length) + " bytes in a buffer of " + std::to_string(capacity));
    }
    std::string value = capi::textArgument(text, length, fn);
    // The replacing is finished in `value` before the buffer is written, so `search` and
    // `replacement` may point into that same buffer.
    StringHelper::string_replace(value, capi::textArgument(search, search_length, fn),
                                 capi::textArgument(replacement, replacement_length, fn));
    return writeInPlace(value, text, capacity, result_length, fn);
  });
}

// ---- Time stamps and identifiers --------------------------------------------

char* corvant_create_guid(size_t* result_length) {
  return textResult(__func__, result_length, [&](const char*) { return StringHelper::createGUID(); });
}

char* corvant_curr_time_str(int32_t selector, size_t* result_length) {
  // The selector is passed on unchecked; what a number outside 1 to 7 gives is decided by the
  // member.
  return textResult(__func__, result_length, [&](const char*) { return StringHelper::currTimeStr(selector); });
}

char* corvant_date_to(int32_t days, size_t* result_length) {
  return textResult(__func__, result_length, [&](const char*) { return StringHelper::dateTo(days); });
}

// ---- Paths ------------------------------------------------------------------

int32_t corvant_path_type(const char* path) {
  // The fallback is the answer for a path that cannot be examined, so a null path gives -2 as
  // well, but with an error recorded.
  return capi::guardValue(__func__, int32_t{-2}, [&](const char* fn) {
    capi::requireNotNull(path, fn, "the path");
    unsigned typeBits = 0;
    const bool examined = internal::platform::fileTypeBitsOfUtf8Path(path, typeBits);
    // Both values are needed: `typeBits` starts at 0 and describes an object only when `examined`
    // is true.
    return int32_t{internal::pathTypeAnswer(examined, typeBits)};
  });
}

}  // extern "C"
