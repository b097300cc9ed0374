// A database that cannot be written (a file without write permission, a
// folder without write permission): a save reports a failure with a clear
// message and the stored row stays as it was.
//
// Permissions do not bind root, so when the tests run as root the check runs
// in a child that drops to the user "nobody" first; where it cannot, the
// test is skipped with the reason.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/faults/ChildProcess.h"
#include "tests/faults/FaultSupport.h"
#include "tests/test_support/TempDir.h"

using namespace corvant_fault;

namespace {

struct Unprivileged {
  uid_t uid = 0;
  gid_t gid = 0;
  bool needed = false;
};

Unprivileged unprivilegedUser() {
  Unprivileged who;
  who.needed = geteuid() == 0;
  if (who.needed) {
    const passwd* nobody = getpwnam("nobody");
    who.uid = nobody ? nobody->pw_uid : 65534;
    who.gid = nobody ? nobody->pw_gid : 65534;
  }
  return who;
}

// Makes the folder with one saved row (stamp 1) and closes it.
void prepare(const std::string& path) {
  ASSERT_TRUE(idm().open(path).ok());
  BasicDataDAO d;
  stampValues(d, 1);
  ASSERT_TRUE(d.save(0).ok());
  idm().close();
}

// In the child: drop privileges when root, then open and try to save.
void tryToSave(const std::string& path, const Unprivileged& who, ChildReport& report) {
  if (who.needed && (setgid(who.gid) != 0 || setuid(who.uid) != 0)) {
    report.skip(std::string("running as root and cannot drop to nobody: ") + std::strerror(errno));
    return;
  }
  ResultMsg opened = idm().open(path);
  if (!opened.ok()) {
    // Not opening at all is a clear report too, as long as it says why and where.
    report.check(opened.msg.find(path) != std::string::npos, "the open failure does not name the file: " + opened.msg);
    report.note("open refused: " + std::to_string(opened.code) + " " + opened.msg);
    BasicDataDAO d;
    stampValues(d, 2);
    ResultMsg saved = d.save(0);
    report.check(saved.code != 0 && !saved.msg.empty(), "a save without an open database reported success");
    return;
  }
  BasicDataDAO* found = nullptr;
  ResultMsg r = BasicDataDAO::FindAll(found);
  std::unique_ptr<BasicDataDAO> owned(found);
  report.check(r.ok() && found && stampOf(*found) == 1, "the stored row cannot be read: " + r.msg);

  BasicDataDAO d;
  stampValues(d, 2);
  ResultMsg saved = d.save(0);
  report.check(saved.code != 0, "a save into a file that cannot be written reported success");
  report.check(saved.msg.find(path) != std::string::npos, "the message does not name the file: " + saved.msg);
  report.check(saved.msg.find("readonly") != std::string::npos ||
                   saved.msg.find("read-only") != std::string::npos ||
                   saved.msg.find("unable to open") != std::string::npos,
               "the message does not say the file cannot be written: " + saved.msg);
  report.note("save refused: " + std::to_string(saved.code) + " " + saved.msg);

  found = nullptr;
  r = BasicDataDAO::FindAll(found);
  owned.reset(found);
  report.check(r.ok() && found && stampOf(*found) == 1, "after the refused save the row changed: " + r.msg);
  idm().close();
}

void expectIntact(const std::string& path) {
  StoredState state = inspect(path);
  EXPECT_EQ(state.integrity, "ok");
  EXPECT_EQ(state.rows, "1");
  EXPECT_EQ(state.stamp, 1);
}

}  // namespace

TEST(ReadOnly, FileWithoutWritePermission) {
  corvant_test::TempDir dir;
  const std::string path = dir.file("ship.db");
  prepare(path);
  const Unprivileged who = unprivilegedUser();
  // The folder stays writable for the user; only the file is read-only.
  if (who.needed) {
    ASSERT_EQ(chown(dir.path().c_str(), who.uid, who.gid), 0);
    ASSERT_EQ(chown(path.c_str(), who.uid, who.gid), 0);
  }
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ChildOutcome outcome = runInChild([&](ChildReport& report) { tryToSave(path, who, report); });
  for (const auto& note : outcome.notes) std::printf("%s\n", note.c_str());
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
  expectIntact(path);
}

TEST(ReadOnly, FolderWithoutWritePermission) {
  corvant_test::TempDir dir;
  const std::string folder = dir.file("ship");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/ship.db";
  prepare(path);
  const Unprivileged who = unprivilegedUser();
  if (who.needed) {
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chown(folder.c_str(), who.uid, who.gid), 0);
    ASSERT_EQ(chown(path.c_str(), who.uid, who.gid), 0);
  }
  // The file itself stays writable, but no log can be made beside it.
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  ChildOutcome outcome = runInChild([&](ChildReport& report) { tryToSave(path, who, report); });
  for (const auto& note : outcome.notes) std::printf("%s\n", note.c_str());
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
  expectIntact(path);
}
