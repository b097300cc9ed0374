// The tests' SHA-256 against the digests the standard publishes (FIPS 180-2
// examples) and against sha256sum, where it is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/test_support/TempDir.h"
#include "tests/test_support/child_process.h"
#include "tests/test_support/file_digest.h"

using namespace CorvantSpace::testing;

namespace {

// Known answers pin down sha256 on strings in memory; the second test then compares fileSha256 on
// real files with an independent program.
TEST(FileDigest, PublishedDigests) {
  struct Case {
    std::string bytes;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(sha256(c.bytes), c.digest) << c.bytes.size() << " bytes";
}

TEST(FileDigest, AgreesWithSha256sumOnEveryTailLength) {
  if (!onPath("sha256sum")) GTEST_SKIP() << "sha256sum is not installed";
  TempDir dir;
  const std::string path = dir.file("bytes");
  // Padding adds at least 9 bytes to blocks of 64: 55 + 9 fills one block exactly, 56 spills into
  // a second, and 119 and 120 repeat that one block later.
  for (std::size_t size : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 4099u}) {
    std::string bytes(size, '\0');
    // The multiplier is odd, so the bytes (7, 138, 13, ...) run through 256 different values
    // before repeating, and misplaced data changes the digest.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + 7);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    // Closing flushes the buffered bytes before the child reads the file.
    std::fclose(f);
    const ChildRun run = runChild("sha256sum", {path}, ChildOptions{});
    ASSERT_EQ(run.status, 0) << run.err;
    // sha256sum prints 64 hex digits, then the file name, which is cut off.
    EXPECT_EQ(fileSha256(path), run.out.substr(0, 64)) << size << " bytes";
  }
  EXPECT_EQ(fileSha256(dir.file("none")), "<missing>");
}

}  // namespace
