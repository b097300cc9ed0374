// fileSha256: the SHA-256 of a file's bytes, for the tests that promise a
// file stays byte for byte as it was.
#ifndef CORVANT_TESTS_TEST_SUPPORT_FILE_DIGEST_H
#define CORVANT_TESTS_TEST_SUPPORT_FILE_DIGEST_H

#include <string>

namespace CorvantSpace {
namespace testing {

// The SHA-256 of `bytes`, 64 lower-case hexadecimal digits.
std::string sha256(const std::string& bytes);

// The SHA-256 of the file at `path` (UTF-8) as sha256() gives it;
// "<missing>" when there is no such file and "<unreadable>" when it cannot
// be read, so that a file that appears or goes shows as a change.
std::string fileSha256(const std::string& path);

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_TEST_SUPPORT_FILE_DIGEST_H
