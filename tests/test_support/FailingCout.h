// A std::cout on which every write fails, for one scope: for the members
// that echo their result, whose echo must never throw into the host or lose
// the result.
#ifndef CORVANT_TESTS_TEST_SUPPORT_FAILINGCOUT_H
#define CORVANT_TESTS_TEST_SUPPORT_FAILINGCOUT_H

#include <iostream>
#include <streambuf>

namespace CorvantSpace::testing {

// A stream buffer on which every write fails, counting the attempts.
class FailingBuffer : public std::streambuf {
 public:
  int attempts = 0;

 protected:
  int_type overflow(int_type) override {
    ++attempts;
    return traits_type::eof();
  }
  std::streamsize xsputn(const char*, std::streamsize) override {
    ++attempts;
    return 0;
  }
  int sync() override {
    ++attempts;
    return -1;
  }
};

// Puts a failing buffer (and an exception mask) on std::cout for one scope.
class FailingCout {
 public:
  explicit FailingCout(std::ios_base::iostate mask)
      : m_old(std::cout.rdbuf(&m_buffer)), m_oldMask(std::cout.exceptions()) {
    std::cout.clear();
    std::cout.exceptions(mask);
  }
  ~FailingCout() {
    std::cout.exceptions(std::ios_base::goodbit);
    std::cout.rdbuf(m_old);
    std::cout.clear();
    std::cout.exceptions(m_oldMask);
  }
  int attempts() const { return m_buffer.attempts; }

 private:
  FailingBuffer m_buffer;
  std::streambuf* m_old;
  std::ios_base::iostate m_oldMask;
};

}  // namespace CorvantSpace::testing

#endif  // CORVANT_TESTS_TEST_SUPPORT_FAILINGCOUT_H
