// The file under an open connection: deleted, renamed or replaced by another
// program, a save answers a failure that says so and writes nowhere; opening
// or closing inside a transaction is refused with a code of its own.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "framework/ResultCodes.h"
#include "tests/faults/fault_support.h"
#include "tests/test_support/TempDir.h"

using namespace CorvantSpace::testing;
using CorvantSpace::ResultCode::kLocked;
using CorvantSpace::ResultCode::kReadOnly;

namespace {

// Each test starts from a database open at `path` whose single save stamped its row 1. The
// connection behind idm() outlives a fixture, so setup closes it before opening and teardown
// closes it again. One test changes the file behind that connection and then saves; the other
// calls close and open from within runInTransaction.
class MovedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    closeDatabase();
    path = dir.file("ship.db");
    ASSERT_TRUE(idm().open(path).ok());
    BasicDataDAO d;
    stampValues(d, 1);
    ASSERT_TRUE(d.save(0).ok());
  }
  void TearDown() override { closeDatabase(); }
  CorvantSpace::testing::TempDir dir;
  std::string path;
};

TEST_F(MovedFile, SaveAfterTheFileWasDeletedRenamedOrReplacedFails) {
  const struct {
    const char* what;
    std::function<void(const std::string&, const std::string&)> change;
  } cases[] = {
      {"deleted", [](const std::string& p, const std::string&) { unlink(p.c_str()); }},
      {"renamed", [](const std::string& p, const std::string& other) { std::rename(p.c_str(), other.c_str()); }},
      {"replaced", [](const std::string& p, const std::string& other) {
         // The connection stays with the renamed original, while a different file with the same
         // bytes takes its name, so comparing contents would not reveal the swap.
         std::rename(p.c_str(), other.c_str());
         CorvantSpace::testing::writeFileBytes(p, CorvantSpace::testing::readFileBytes(other));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    closeDatabase();
    // Leftovers of the previous case go first, once nothing is open; on the first pass this
    // removes the fixture's own database. An unlink that finds no file is harmless.
    unlink(dir.file("elsewhere.db").c_str());
    unlink(path.c_str());
    SetUp();
    c.change(path, dir.file("elsewhere.db"));
    BasicDataDAO d;
    stampValues(d, 2);
    ResultMsg saved = d.save(0);
    EXPECT_EQ(saved.code, kReadOnly) << saved.msg;
    EXPECT_NE(saved.msg.find("deleted, renamed or moved"), std::string::npos) << saved.msg;
    EXPECT_NE(saved.msg.find(path), std::string::npos) << saved.msg;
    closeDatabase();
  }
}

TEST_F(MovedFile, OpenAndCloseInsideATransactionAreRefused) {
  const std::string other = dir.file("other.db");
  ResultMsg inside = idm().runInTransaction([&]() -> ResultMsg {
    ResultMsg closed = idm().close();
    EXPECT_EQ(closed.code, kLocked) << closed.msg;
    EXPECT_NE(closed.msg.find("inside a transaction"), std::string::npos) << closed.msg;
    ResultMsg opened = idm().open(other);
    EXPECT_EQ(opened.code, kLocked) << opened.msg;
    EXPECT_NE(opened.msg.find(other), std::string::npos) << opened.msg;
    EXPECT_EQ(idm().path(), path) << "the open database changed inside the transaction";
    // A default ResultMsg counts as success, so the check below shows that the two refusals did
    // not fail the transaction.
    return ResultMsg{};
  });
  EXPECT_TRUE(inside.ok()) << inside.msg;
  // The same close that was refused inside now succeeds.
  EXPECT_TRUE(idm().close().ok());
  EXPECT_NE(access(other.c_str(), F_OK), 0) << "the refused open made a file";
}

}  // namespace
