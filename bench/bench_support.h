// Small helpers shared by the benchmark files: texts of a given size, and
// standard output sent to the null device for a while. (Temporary folders:
// tests/test_support/TempDir.h, shared with the tests.)
#ifndef CORVANT_BENCH_BENCH_SUPPORT_H
#define CORVANT_BENCH_BENCH_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace CorvantSpace::testing {

// While it lives, file descriptor 1 (and so std::cout and stdout) writes to
// the null device; the old target comes back when it goes. Pending output is
// flushed on both sides of the switch.
class QuietStdout {
 public:
  QuietStdout();
  ~QuietStdout();
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int m_saved = -1;
};

// The kinds of text the text benchmarks run on.
enum class TextKind {
  kAscii,      // English words, digits and punctuation, lines of ~70 bytes
  kMixedGbk,   // Chinese and ASCII, the Chinese part in GBK
  kMixedUtf8,  // the same text in UTF-8
  kCsv,        // comma-separated lines of names and engineering values
};

const char* textKindName(TextKind kind);

// A text of kind `kind`, cut to exactly `size` bytes at a character
// boundary or padded with dots to it; the same call always gives the same
// text.
std::string makeText(TextKind kind, std::size_t size);

}  // namespace CorvantSpace::testing

#endif  // CORVANT_BENCH_BENCH_SUPPORT_H
