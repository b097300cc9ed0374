// Read-only projects (a file without write permission, a folder without
// write permission, both; the file in WAL mode without its -shm index):
// the finders read the project, a save answers ResultCode::kReadOnly with a
// message that says the project is read-only, and nothing changes.
//
// Permissions do not bind root, so when the tests run as root the check runs
// in a child that drops to the user "nobody" first; where it cannot, the
// test is skipped with the reason.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "framework/ResultCodes.h"
#include "tests/faults/fault_child.h"
#include "tests/faults/fault_support.h"
#include "tests/test_support/TempDir.h"

using namespace CorvantSpace::testing;

namespace {

// In the child: drop privileges when root, then open and try to save.
void tryToSave(const std::string& path, const Unprivileged& who, ChildReport& report) {
  if (!dropPrivileges(who, report)) return;
  // A read-only project opens and reads; only writing is refused.
  ResultMsg opened = idm().open(path);
  if (!report.check(opened.ok(), "a read-only project does not open: " + opened.msg)) return;
  BasicDataDAO* found = nullptr;
  ResultMsg r = BasicDataDAO::FindAll(found);
  std::unique_ptr<BasicDataDAO> owned(found);
  report.check(r.ok() && found && stampOf(*found) == 1, "the stored row cannot be read: " + r.msg);

  BasicDataDAO d;
  stampValues(d, 2);
  ResultMsg saved = d.save(0);
  report.check(saved.code == CorvantSpace::ResultCode::kReadOnly,
               "a save into a project that cannot be written answered " + std::to_string(saved.code));
  report.check(saved.msg.find(path) != std::string::npos, "the message does not name the file: " + saved.msg);
  report.check(saved.msg.find("read-only project") != std::string::npos,
               "the message does not say the project is read-only: " + saved.msg);
  report.note("save refused: " + std::to_string(saved.code) + " " + saved.msg);

  found = nullptr;
  r = BasicDataDAO::FindAll(found);
  owned.reset(found);
  report.check(r.ok() && found && stampOf(*found) == 1, "after the refused save the row changed: " + r.msg);
  closeDatabase();
}

// tryToSave in a child process, its notes printed.
ChildOutcome saveInChild(const std::string& path, const Unprivileged& who) {
  ChildOutcome outcome = runInChild([&](ChildReport& report) { tryToSave(path, who, report); });
  for (const auto& note : outcome.notes) std::printf("%s\n", note.c_str());
  return outcome;
}

void expectIntact(const std::string& path) {
  StoredState state = inspect(path);
  EXPECT_EQ(state.integrity, "ok");
  EXPECT_EQ(state.rows, "1");
  EXPECT_EQ(state.stamp, 1);
}

}  // namespace

TEST(ReadOnly, FileWithoutWritePermission) {
  CorvantSpace::testing::TempDir dir;
  const std::string path = dir.file("ship.db");
  ASSERT_NO_FATAL_FAILURE(saveStampedRowAndClose(path));
  const Unprivileged who = unprivilegedUser();
  // The folder stays writable for the user; only the file is read-only.
  if (who.needed) {
    ASSERT_EQ(chown(dir.path().c_str(), who.uid, who.gid), 0);
    ASSERT_EQ(chown(path.c_str(), who.uid, who.gid), 0);
  }
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ChildOutcome outcome = saveInChild(path, who);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
  expectIntact(path);
}

// In WAL mode, and with the rollback journal (a file another program made,
// or one kept on a network file system): either way no journal can be made
// beside the file.
TEST(ReadOnly, FolderWithoutWritePermission) {
  for (const char* journal : {"wal", "delete"}) {
    SCOPED_TRACE(std::string("journal mode ") + journal);
    CorvantSpace::testing::TempDir dir;
    const std::string folder = dir.file("ship");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/ship.db";
    ASSERT_NO_FATAL_FAILURE(saveStampedRowAndClose(path));
    ASSERT_EQ(RawDb(path).scalar(std::string("PRAGMA journal_mode=") + journal), journal);
    const Unprivileged who = unprivilegedUser();
    ASSERT_NO_FATAL_FAILURE(giveProjectTo(who, dir.path(), folder, path));
    // The file itself stays writable, but no journal can be made beside it.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    ChildOutcome outcome = saveInChild(path, who);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
    expectIntact(path);
    EXPECT_EQ(RawDb(path).scalar("PRAGMA journal_mode"), journal) << "the refused save changed the journal mode";
  }
}

// An archived project: file and folder read-only, the file in WAL mode with
// no -wal or -shm beside it.
TEST(ReadOnly, FileAndFolderWithoutWritePermission) {
  CorvantSpace::testing::TempDir dir;
  const std::string folder = dir.file("archive");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/ship.db";
  ASSERT_NO_FATAL_FAILURE(saveStampedRowAndClose(path));
  ASSERT_EQ(RawDb(path).scalar("PRAGMA journal_mode"), "wal");
  ASSERT_NE(access((path + "-shm").c_str(), F_OK), 0) << "the -shm index should be gone after close";
  const std::string before = CorvantSpace::testing::readFileBytes(path);
  const Unprivileged who = unprivilegedUser();
  if (who.needed) {
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  }
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  ChildOutcome outcome = saveInChild(path, who);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
  EXPECT_EQ(CorvantSpace::testing::readFileBytes(path), before) << "reading the project changed it";
  EXPECT_NE(access((path + "-shm").c_str(), F_OK), 0);
  expectIntact(path);
}
