// Sends what a process writes to its standard output or standard error to a
// file for a while, at the level of the file descriptor, so that writes from
// the library (stdio or iostreams) are caught exactly as a host's console
// would receive them. On Windows the runtime's text mode turns "\n" into
// "\r\n"; the captured text is given back with "\n" again.
#ifndef CORVANT_TESTS_TEST_SUPPORT_STREAMCAPTURE_H
#define CORVANT_TESTS_TEST_SUPPORT_STREAMCAPTURE_H

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include "tests/test_support/TempDir.h"

namespace CorvantSpace::testing {

namespace capture_detail {
#if defined(_WIN32)
inline int descriptorOf(std::FILE* stream) { return _fileno(stream); }
inline int duplicate(int fd) { return _dup(fd); }
inline int duplicateOnto(int from, int to) { return _dup2(from, to); }
inline int closeDescriptor(int fd) { return _close(fd); }
inline int openForWriting(const char* path) {
  return _open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}
#else
inline int descriptorOf(std::FILE* stream) { return fileno(stream); }
inline int duplicate(int fd) { return dup(fd); }
inline int duplicateOnto(int from, int to) { return dup2(from, to); }
inline int closeDescriptor(int fd) { return close(fd); }
inline int openForWriting(const char* path) { return open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600); }
#endif
}  // namespace capture_detail

class StreamCapture {
 public:
  // `stream` is stdout or stderr.
  explicit StreamCapture(std::FILE* stream) : m_stream(stream), m_file(m_dir.file("captured")) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(m_stream);
    using namespace capture_detail;
    m_fd = descriptorOf(m_stream);
    m_saved = duplicate(m_fd);
    const int target = openForWriting(m_file.c_str());
    if (m_saved < 0 || target < 0 || duplicateOnto(target, m_fd) < 0) {
      throw std::runtime_error("cannot capture a standard stream");
    }
    closeDescriptor(target);
  }
  ~StreamCapture() { restore(); }
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

  // What has reached the descriptor so far, without flushing the stream:
  // anything still in a stdio or iostream buffer is not in it.
  std::string reached() const { return normalise(readFileBytes(m_file)); }

  // Flushes the stream, ends the capture and gives everything captured.
  std::string finish() {
    restore();
    return normalise(readFileBytes(m_file));
  }

 private:
  void restore() {
    if (m_saved < 0) {
      return;
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(m_stream);
    capture_detail::duplicateOnto(m_saved, m_fd);
    capture_detail::closeDescriptor(m_saved);
    m_saved = -1;
  }

  static std::string normalise(std::string text) {
#if defined(_WIN32)
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
        out.push_back(text[i]);
      }
    }
    return out;
#else
    return text;
#endif
  }

  std::FILE* m_stream;
  TempDir m_dir;
  std::string m_file;
  int m_fd = -1;
  int m_saved = -1;
};

}  // namespace CorvantSpace::testing

#endif  // CORVANT_TESTS_TEST_SUPPORT_STREAMCAPTURE_H
