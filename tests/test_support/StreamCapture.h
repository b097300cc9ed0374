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
#else
#include <unistd.h>
#endif

#include "tests/test_support/TempDir.h"

namespace corvant_test {

class StreamCapture {
 public:
  // `stream` is stdout or stderr.
  explicit StreamCapture(std::FILE* stream) : m_stream(stream), m_file(m_dir.file("captured")) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(m_stream);
    m_fd = fileno(m_stream);
    m_saved = dup(m_fd);
#if defined(_WIN32)
    const int target = _open(m_file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
#else
    const int target = open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
#endif
    if (m_saved < 0 || target < 0 || dup2(target, m_fd) < 0) {
      throw std::runtime_error("cannot capture a standard stream");
    }
    close(target);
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
    dup2(m_saved, m_fd);
    close(m_saved);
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

}  // namespace corvant_test

#endif  // CORVANT_TESTS_TEST_SUPPORT_STREAMCAPTURE_H
