/*
 * Sends results to standard output and messages to standard error, and makes names fit to appear
 * in those messages. printOrFail joins the two: it turns a failed write into a note and an exit
 * status. shownName walks a name one UTF-8 sequence at a time and escapes control characters and
 * invalid bytes, and withShownName applies the result to a message that already contains the raw
 * name.
 */
#include "tools/basicdata/tool_output.h"

#include <cstdio>

namespace CorvantSpace {
namespace tool {

int fail(int status, const std::string& message) {
  note(message);
  return status;
}

void note(const std::string& message) { std::fprintf(stderr, "basicdata: %s\n", message.c_str()); }

bool writeStdout(const std::string& text) {
  const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The flush comes first in the condition so that it runs even after a short write; buffered
  // output may fail only here.
  return std::fflush(stdout) == 0 && ok;
}

int printOrFail(const std::string& text) {
  return writeStdout(text) ? kExitOk : fail(kExitFailure, "cannot write to standard output");
}

namespace {

// The length of the valid UTF-8 sequence at `i` of `text`, 0 when the byte
// there does not start one (a stray continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF, cut short).
std::size_t utf8SequenceAt(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, so they fall through to the final else and give 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Only the second byte has a narrower range: E0 80 would be overlong, ED A0 a surrogate, F0 80
    // overlong, and F4 90 beyond U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must precede the checks below, which read up to `length` bytes from `i`.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

void appendEscaped(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

std::string shownName(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = utf8SequenceAt(name, i);
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // Besides the ASCII controls this catches U+0080 to U+009F, encoded as C2 80 to C2 9F: C2 85
    // is shown as \xC2\x85, while C2 A0 passes unchanged.
    const bool control = length == 1 ? (c < 0x20 || c == 0x7F)
                                     : length == 2 && c == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0;
    if (length == 0 || control) {
      // An invalid byte is escaped alone and the scan resumes at the next one, so valid text after
      // it is kept.
      for (std::size_t k = 0; k < (length == 0 ? 1 : length); ++k) appendEscaped(out, static_cast<unsigned char>(name[i + k]));
      i += length == 0 ? 1 : length;
      continue;
    }
    out.append(name, i, length);
    i += length;
  }
  return out;
}

std::string withShownName(std::string message, const std::string& name) {
  const std::string shown = shownName(name);
  if (name.empty() || shown == name) return message;
  // The search resumes behind the inserted text, so a replacement is not searched again.
  for (std::size_t at = message.find(name); at != std::string::npos; at = message.find(name, at + shown.size())) {
    message.replace(at, name.size(), shown);
  }
  return message;
}

}  // namespace tool
}  // namespace CorvantSpace
