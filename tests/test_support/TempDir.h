// A folder of its own for one test, removed with everything in it at the end.
#ifndef CORVANT_TESTS_TEST_SUPPORT_TEMPDIR_H
#define CORVANT_TESTS_TEST_SUPPORT_TEMPDIR_H

#include <string>

namespace CorvantSpace::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  // path() joined with `name`.
  std::string file(const std::string& name) const;

 private:
  std::string m_path;
};

// The whole content of a file ("" when it cannot be read).
std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

}  // namespace CorvantSpace::testing

#endif  // CORVANT_TESTS_TEST_SUPPORT_TEMPDIR_H
