// The oracle checks of the fuzz harnesses. A failed check prints what was
// compared and aborts, which libFuzzer (and the replay of the committed
// inputs) reports as a crash with the input that caused it.
#ifndef CORVANT_FUZZ_FUZZ_CHECK_H
#define CORVANT_FUZZ_FUZZ_CHECK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace CorvantSpace::testing {

// The bytes of `s` as C-escaped text, for messages.
inline std::string escaped(const std::string& s) {
  std::string out;
  char buffer[8];
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
    }
  }
  return out;
}

// `value` exactly, as the C library's hexadecimal text ("%a"), for messages.
inline std::string hexFloat(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a", value);
  return buffer;
}

[[noreturn]] inline void fail(const char* file, int line, const char* condition, const std::string& detail) {
  std::fprintf(stderr, "%s:%d: oracle check failed: %s\n  %s\n", file, line, condition, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace CorvantSpace::testing

// FUZZ_CHECK(condition, detail): detail is a std::string built only on failure.
#define FUZZ_CHECK(condition, detail)                                            \
  do {                                                                           \
    if (!(condition)) CorvantSpace::testing::fail(__FILE__, __LINE__, #condition, detail); \
  } while (0)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

#endif  // CORVANT_FUZZ_FUZZ_CHECK_H
