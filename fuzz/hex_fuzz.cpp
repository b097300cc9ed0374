// HexToStr on any bytes against the rule "each piece of two characters (or a
// last single one) read by strtol base 16, low eight bits kept", and the
// round trip HexToStr(StringToHex(s)) == s, with StringToHex's digits
// checked against the table. Standard output, which StringToHex echoes to,
// is sent to /dev/null.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz/fuzz_check.h"
#include "string_helper/StringHelper.h"

using CorvantSpace::StringHelper;
using CorvantSpace::testing::escaped;

namespace {

std::string referenceHexToStr(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const std::string piece = hex.substr(i, 2);  // c_str() stops at a NUL, as strtol does
    out += static_cast<char>(static_cast<unsigned long>(std::strtol(piece.c_str(), nullptr, 16)) & 0xFF);
  }
  return out;
}

std::string referenceStringToHex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int devnull = open("/dev/null", O_WRONLY);
  if (devnull >= 0) {
    dup2(devnull, STDOUT_FILENO);
    close(devnull);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  const std::string bytes = StringHelper::HexToStr(input);
  const std::string expected = referenceHexToStr(input);
  FUZZ_CHECK(bytes == expected, "HexToStr(\"" + escaped(input) + "\") = \"" + escaped(bytes) + "\", expected \"" +
                                    escaped(expected) + "\"");

  const std::string hex = StringHelper::StringToHex(input);
  FUZZ_CHECK(hex == referenceStringToHex(input), "StringToHex(\"" + escaped(input) + "\") = \"" + hex + "\"");
  const std::string back = StringHelper::HexToStr(hex);
  FUZZ_CHECK(back == input, "HexToStr(StringToHex(\"" + escaped(input) + "\")) = \"" + escaped(back) + "\"");
  return 0;
}
