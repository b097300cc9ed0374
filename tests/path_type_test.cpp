// pathType through the shipped library: its code and its one flushed line on
// standard output, for each kind of object a path can name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#if !defined(_WIN32)
#include <stdio_ext.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "string_helper/StringHelper.h"
#include "tests/test_support/FailingCout.h"
#include "tests/test_support/StreamCapture.h"
#include "tests/test_support/TempDir.h"

namespace {

using CorvantSpace::StringHelper;
namespace fs = std::filesystem;

// pathType(path) must give `code` and exactly `line` and a newline, already
// flushed to the descriptor when it returns.
void expectPathType(const std::string& path, int code, const std::string& line) {
  int got = 0;
  std::string reached;
  std::string all;
  bool pending = false;
  {
    CorvantSpace::testing::StreamCapture out(stdout);
    got = StringHelper::pathType(path);
#if defined(__GLIBC__)
    pending = __fpending(stdout) != 0;
#endif
    reached = out.reached();
    all = out.finish();
  }
  EXPECT_EQ(got, code) << path;
  EXPECT_EQ(reached, line + "\n") << "what reached standard output before a flush of the test's own: " << path;
  EXPECT_EQ(all, line + "\n") << path;
  EXPECT_FALSE(pending) << "bytes left in the standard output buffer: " << path;
}

TEST(PathType, Directory) {
  CorvantSpace::testing::TempDir dir;
  expectPathType(dir.path(), 0, "it's a directory");
  expectPathType(".", 0, "it's a directory");
#if !defined(_WIN32)
  // (The Windows runtime refuses a directory path that ends in a separator.)
  expectPathType(dir.path() + "/", 0, "it's a directory");
#endif
}

TEST(PathType, RegularFile) {
  CorvantSpace::testing::TempDir dir;
  const std::string file = dir.file("a file.txt");
  CorvantSpace::testing::writeFileBytes(file, "content");
  expectPathType(file, 1, "it's a file");
  const std::string empty = dir.file("empty");
  CorvantSpace::testing::writeFileBytes(empty, "");
  expectPathType(empty, 1, "it's a file");
}

// A file whose size does not fit a signed 32-bit size is still a file.
TEST(PathType, FileOfThreeGibibytes) {
  CorvantSpace::testing::TempDir dir;
  const std::string file = dir.file("large");
  CorvantSpace::testing::writeFileBytes(file, "");
  std::error_code ec;
  fs::resize_file(file, (std::uintmax_t{3} << 30), ec);
  if (ec) {
    GTEST_SKIP() << "cannot make a sparse file here: " << ec.message();
  }
  expectPathType(file, 1, "it's a file");
}

TEST(PathType, MissingAndEmptyPaths) {
  CorvantSpace::testing::TempDir dir;
  expectPathType(dir.file("no such thing"), -2, "error, doesn't exist");
  expectPathType(dir.file("no such folder") + "/below", -2, "error, doesn't exist");
  expectPathType("", -2, "error, doesn't exist");
}

// The path goes to the status call up to its first NUL, unchanged.
TEST(PathType, PathIsTakenUpToItsFirstNul) {
  CorvantSpace::testing::TempDir dir;
  expectPathType(dir.path() + std::string("\0/no such thing", 15), 0, "it's a directory");
  expectPathType(" " + dir.path(), -2, "error, doesn't exist");
}

#if !defined(_WIN32)
TEST(PathType, CharacterDevice) { expectPathType("/dev/null", -1, "not file not directory"); }

TEST(PathType, Fifo) {
  CorvantSpace::testing::TempDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  expectPathType(fifo, -1, "not file not directory");
}

// A socket's file type (0140000) has both 0x4000 and 0x8000 set; it is
// neither a directory nor a regular file.
TEST(PathType, Socket) {
  CorvantSpace::testing::TempDir dir;
  const std::string path = dir.file("s");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    GTEST_SKIP() << "temporary folder too deep for a socket path";
  }
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  expectPathType(path, -1, "not file not directory");
  close(fd);
}

// A block device node under /dev, or "" when there is none: a normal user
// cannot make one (mknod needs CAP_MKNOD), but may look at the system's.
std::string systemBlockDevice() {
  std::error_code error;
  for (fs::directory_iterator it("/dev", error), end; !error && it != end; it.increment(error)) {
    struct stat info {};
    if (lstat(it->path().c_str(), &info) == 0 && S_ISBLK(info.st_mode)) return it->path().string();
  }
  return "";
}

// A block device's file type (0060000) has the directory bit 0040000 set.
TEST(PathType, BlockDevice) {
  CorvantSpace::testing::TempDir dir;
  std::string path = dir.file("block");
  if (mknod(path.c_str(), S_IFBLK | 0600, makedev(7, 200)) != 0) path = systemBlockDevice();
  if (path.empty()) GTEST_SKIP() << "cannot make a block device node here, and /dev has none";
  expectPathType(path, -1, "not file not directory");
}

TEST(PathType, LinksAreFollowed) {
  CorvantSpace::testing::TempDir dir;
  const std::string file = dir.file("target");
  CorvantSpace::testing::writeFileBytes(file, "x");
  ASSERT_EQ(symlink(file.c_str(), dir.file("to file").c_str()), 0);
  ASSERT_EQ(symlink(dir.path().c_str(), dir.file("to dir").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("nothing").c_str(), dir.file("dangling").c_str()), 0);
  expectPathType(dir.file("to file"), 1, "it's a file");
  expectPathType(dir.file("to dir"), 0, "it's a directory");
  expectPathType(dir.file("dangling"), -2, "error, doesn't exist");
}
#endif

// Each call writes one line of its own: a series of calls gives the lines in
// order and nothing else.
TEST(PathType, OneLinePerCall) {
  CorvantSpace::testing::TempDir dir;
  const std::string file = dir.file("f");
  CorvantSpace::testing::writeFileBytes(file, "x");
  std::string all;
  int codes[4] = {};
  {
    CorvantSpace::testing::StreamCapture out(stdout);
    codes[0] = StringHelper::pathType(dir.path());
    codes[1] = StringHelper::pathType(file);
    codes[2] = StringHelper::pathType(dir.file("missing"));
    codes[3] = StringHelper::pathType(file);
    all = out.finish();
  }
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], 1);
  EXPECT_EQ(codes[2], -2);
  EXPECT_EQ(codes[3], 1);
  EXPECT_EQ(all, "it's a directory\nit's a file\nerror, doesn't exist\nit's a file\n");
}

// A host may make std::cout throw on failure; a failed echo then neither
// throws out of pathType nor changes its answer.
TEST(PathType, FailedEchoLeavesTheAnswer) {
  CorvantSpace::testing::TempDir dir;
  for (std::ios_base::iostate mask :
       {std::ios_base::goodbit, std::ios_base::badbit | std::ios_base::failbit}) {
    int directory = 99, missing = 99, attempts = 0;
    {
      CorvantSpace::testing::FailingCout failing(mask);
      EXPECT_NO_THROW(directory = StringHelper::pathType(dir.path()));
      EXPECT_NO_THROW(missing = StringHelper::pathType(dir.file("missing")));
      attempts = failing.attempts();
    }
    if (attempts == 0) GTEST_SKIP() << "the library writes to a std::cout of its own runtime copy";
    EXPECT_EQ(directory, 0) << "exception mask " << mask;
    EXPECT_EQ(missing, -2) << "exception mask " << mask;
  }
}

}  // namespace
