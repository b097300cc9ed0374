// StringHelper: the platform's shared string utilities.
//
// Thirty static members without state, safe to call from any number of
// threads at once. Texts are narrow strings of bytes; positions are
// zero-based byte indexes, -1 meaning "not found". Nothing here depends on
// the C or C++ locale that the host has set. Only exhaustion of memory
// escapes, as std::bad_alloc.
#ifndef CORVANT_STRING_HELPER_STRINGHELPER_H
#define CORVANT_STRING_HELPER_STRINGHELPER_H

#include <string>
#include <vector>

#include "library_entry/basicdata_api.h"

namespace CorvantSpace {

class CORVANT_BASICDATA_API StringHelper {
 public:
  StringHelper() = delete;

  // ---- Numbers and text -------------------------------------------------

  // Decimal text of `value`: "-" for negatives, no padding ("%d").
  static std::string int2String(int value);
  // Decimal text of any `value` of this platform's long ("%ld"; 64 bits on
  // Linux, 32 on Windows).
  static std::string long2String(long value);
  // `value` with 15 significant digits, exactly as "%.15g" in the "C"
  // locale: "0.333333333333333", "100", "1e-05", "-0", "inf", "-inf"; a NaN
  // is "nan", or "-nan" when its sign bit is set.
  static std::string doubleTostring(double value);
  // Reads `text` as atoi does in the "C" locale (white space " \t\n\v\f\r",
  // one sign, decimal digits; the rest ignored), clamped to the 32-bit range.
  // Text without a number reads as 0.
  static int string2int(std::string text);
  // string2int's parse and 32-bit limits, returned as long.
  static long string2long(std::string text);
  // Reads `text` as strtod does in the "C" locale: white space, sign,
  // decimal or hexadecimal ("0x1.8p3") numbers, "inf", "infinity", "nan",
  // "nan(...)" in any case; the rest ignored. The nearest double; overflow
  // gives an infinity, underflow zero or a subnormal; text without a number
  // reads as 0.0. A NaN is the quiet NaN of the sign read.
  static double stringTodouble(std::string text);

  // ---- Character sets (the ANSI code page is 936 everywhere but Windows) --
  //
  // Both directions give what MultiByteToWideChar then WideCharToMultiByte
  // give with flags 0 (through UTF-16). Code page 936 off Windows is the one
  // Windows has, best-fit mappings included. Malformed input never fails; on
  // Windows the system picks the substitutes, elsewhere:
  // - GBK: a lead byte 0x81-0xFE without a trail byte (0x40-0x7E, 0x80-0xFE)
  //   after it becomes "?" (U+003F); only the lead byte is taken, the byte
  //   after it converts on its own.
  // - UTF-8: each maximal subpart of an ill-formed sequence (surrogate code
  //   points and overlong forms included) is one U+FFFD, and so one "?" in
  //   GBK; a character GBK lacks is "?", a supplementary one "??" (one per
  //   UTF-16 unit).

  // ANSI (GBK) text up to its first NUL, as UTF-8.
  static std::string GBKToUTF8(const std::string& text);
  // Rewrites the NUL-terminated GBK text at `text` as UTF-8 in the same
  // buffer: k + 1 bytes (result and NUL) from its start, written only once
  // the conversion is complete; the rest of the buffer untouched, the pointer
  // unchanged. The buffer must hold up to three times the input's length
  // plus one byte.
  static void GBKToUTF8(char*& text);
  // UTF-8 text up to its first NUL, as ANSI (GBK). Never longer than the
  // input.
  static std::string UTF8ToGBK(const std::string& text);
  // Rewrites the NUL-terminated UTF-8 text at `text` as GBK in the same
  // buffer, as GBKToUTF8(char*&) does; the result is never longer than the
  // input.
  static void UTF8ToGBK(char*& text);

  // ---- Hexadecimal text -------------------------------------------------

  // Two upper-case hexadecimal digits per byte, high half first, zero bytes
  // included. The text is also written to std::cout, then a newline, then
  // the stream is flushed; a failed write (even one that throws) leaves the
  // result as it is.
  static std::string StringToHex(const std::string& bytes);
  // One byte per two characters (and one for a last single character), each
  // piece read as strtol base 16 reads it in the "C" locale, low eight bits
  // kept: white space (space, \t \n \v \f \r) and one sign may lead, a piece
  // without a digit gives 00. "4a4B" gives "JK", "ABC" gives AB 0C, "-1"
  // gives FF, "1G" gives 01, "G1" and "0x" give 00.
  static std::string HexToStr(const std::string& hex);

  // ---- Trimming, case and searching -------------------------------------
  // Byte by byte, whatever the host's locale; multi-byte characters are not
  // recognised as units.

  // Remove leading / trailing / both runs of the byte 0x20, in place. No
  // other byte (tab, NUL, full-width space) is a space here.
  static void TrimLeftSpace(std::string& text);
  static void TrimRightSpace(std::string& text);
  static void TrimSpace(std::string& text);
  // Copies with the ASCII letters A-Z / a-z re-cased; every other byte,
  // 0x80 to 0xFF included, unchanged.
  static std::string strToLower(std::string text);
  static std::string strToUpper(std::string text);
  // Copies with only the first byte re-cased when it is an ASCII letter.
  static std::string strFirstLower(std::string text);
  static std::string strFirstUpper(std::string text);
  // Position of the first / last byte equal to `c`, or -1. A position that
  // an int cannot hold (texts of 2^31 bytes or more) is reported as -1 too.
  static int firstCharIndex(std::string text, char c);
  static int lastCharIndex(std::string text, char c);
  // Whether `part` occurs in `text` as a run of bytes; an empty `part`
  // always does. Linear time.
  static bool isSubStr(std::string text, std::string part);
  // Whether `text` begins / ends with the affix; an empty one always does.
  // These two and isSubStr serve texts of any length.
  static bool stringStartWith(std::string text, std::string prefix);
  static bool stringEndWith(std::string text, std::string suffix);

  // ---- Splitting and replacing ------------------------------------------

  // The words of `text` up to its first NUL, in order: maximal runs of bytes
  // that are not in the NUL-terminated set `delimiters` (a set of single
  // bytes: ", " splits at commas and at spaces). Never an empty word; an
  // empty text or one of delimiters only gives an empty list. A null
  // `delimiters` is the empty set: the whole text up to its first NUL is one
  // word. Reentrant; texts of any length.
  static std::vector<std::string> splitString(std::string text, const char* delimiters);
  // Replaces every occurrence of `search` in `text` by `replacement`, left
  // to right, non-overlapping, in one linear pass; inserted text is never
  // searched again ("aaa", "a", "aa" gives "aaaaaa"). An empty `search`
  // leaves `text` as it was. If memory runs out, `text` is unchanged. Texts
  // of any length.
  static void string_replace(std::string& text, const std::string& search,
                             const std::string& replacement);

  // ---- Time stamps and identifiers --------------------------------------

  // A new random (version 4) GUID as "XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX"
  // (third group lower case), also written as "guid: TEXT" to standard
  // output. "error", and "create guid error" on standard error, when the
  // system cannot make one.
  static std::string createGUID();
  // The local date and time now, from one clock reading, shaped by
  // `selector`: 1 "20250307090507", 2 "2025-03-07-09-05-07", 3 "20250307",
  // 4 "250307090507", 5 "0307090507", 6 minute, second and milliseconds
  // without leading zeros ("5742"), 7 "2025-03-07 09:05:07.42"; any other
  // value "2025-03-07 09:05:07".
  static std::string currTimeStr(int selector);
  // The local date `days` whole 86,400-second periods from now, "%Y%m%d",
  // the offset taken in 64 bits; empty where the platform cannot break the
  // instant down (Windows: before 1970 or after 3000).
  static std::string dateTo(int days);

  // ---- Paths ------------------------------------------------------------

  // 0 directory, 1 regular file, -1 another existing object, -2 nothing
  // that can be examined; writes "it's a directory", "it's a file",
  // "not file not directory" or "error, doesn't exist" and a newline to
  // standard output, flushed.
  static int pathType(std::string path);
};

}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_STRINGHELPER_H
