// A save that finds no room on the disk reports a failure with a message
// that names the file, keeps the stored row as it was, and the next save
// succeeds once there is room again.
//
// Two stand-ins for a full disk: a file-size limit (RLIMIT_FSIZE, with
// SIGXFSZ ignored), which works for every user, and a small tmpfs filled to
// the last block, which needs a mount namespace (for a normal user one in a
// user namespace of its own) and is skipped where the machine allows neither.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/faults/fault_child.h"
#include "tests/faults/fault_support.h"
#include "tests/test_support/TempDir.h"

using namespace CorvantSpace::testing;

namespace {

bool saveStamp(int stamp, ChildReport& report, const char* what) {
  BasicDataDAO d;
  stampValues(d, stamp);
  ResultMsg r = d.save(0);
  return report.check(r.ok(), std::string(what) + ": " + r.msg);
}

int storedStamp() {
  BasicDataDAO* found = nullptr;
  ResultMsg r = BasicDataDAO::FindAll(found);
  std::unique_ptr<BasicDataDAO> owned(found);
  if (!r.ok() || !found) return -2;
  return stampOf(*found);
}

// The part common to both stand-ins, run with the file open and the disk
// full: the save fails clearly, nothing changes, and once `makeRoom` has run
// the next save goes through.
void saveOnFullDisk(const std::string& path, ChildReport& report, const std::function<void()>& makeRoom) {
  BasicDataDAO d;
  stampValues(d, 2);
  ResultMsg r = d.save(0);
  report.check(r.code != 0, "a save on a full disk reported success");
  report.check(r.code == 13 || r.code == 10,
               "code " + std::to_string(r.code) + " is neither 13 (disk full) nor 10 (I/O error): " + r.msg);
  report.check(r.msg.find(path) != std::string::npos, "the message does not name the file: " + r.msg);
  report.check(r.msg.find("T_BasicData_1") != std::string::npos ||
                   r.msg.find("commit") != std::string::npos,
               "the message does not say what failed: " + r.msg);
  report.note("full-disk message: " + std::to_string(r.code) + " " + r.msg);
  report.check(storedStamp() == 1, "after the failed save the row is not the one stored before");

  makeRoom();
  saveStamp(3, report, "the save after room was made");
  report.check(storedStamp() == 3, "the save after room was made is not read back");
  closeDatabase();
  RawDb raw(path);
  report.check(raw.scalar("PRAGMA integrity_check") == "ok", "integrity_check fails after the full disk");
  report.check(raw.scalar("SELECT count(*) FROM T_BasicData_1") == "1", "the table does not hold one row");
}

bool writeProcFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && written;
}

// Moves this (single-threaded) process into a mount namespace of its own.
// A user without CAP_SYS_ADMIN gets one inside a user namespace of its own,
// in which it is root over its own mounts and keeps its files' owner.
// Returns "" on success, otherwise why neither was possible.
std::string enterPrivateMountNamespace() {
  if (unshare(CLONE_NEWNS) == 0) return "";
  const std::string direct = std::strerror(errno);
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    return "unshare: " + direct + "; with a user namespace: " + std::strerror(errno);
  }
  if (!writeProcFile("/proc/self/setgroups", "deny") ||
      !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    return std::string("cannot map this user into its user namespace: ") + std::strerror(errno);
  }
  return "";
}

}  // namespace

TEST(FullDisk, FileSizeLimitFailsTheSaveAndKeepsTheRow) {
  CorvantSpace::testing::TempDir dir;
  const std::string path = dir.file("ship.db");
  ChildOutcome outcome = runInChild([&](ChildReport& report) {
    if (!report.check(idm().open(path).ok(), "open")) return;
    if (!saveStamp(1, report, "the first save")) return;
    // Closing checkpoints and removes the write-ahead log: the next commit
    // has to grow a fresh one from nothing.
    closeDatabase();
    if (!report.check(idm().open(path).ok(), "reopen")) return;
    report.check(storedStamp() == 1, "the first save is not read back");

    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit original = limit;
    limit.rlim_cur = 1024;  // below one page of the log
    if (!report.check(setrlimit(RLIMIT_FSIZE, &limit) == 0, "setrlimit")) return;
    saveOnFullDisk(path, report, [&] { setrlimit(RLIMIT_FSIZE, &original); });
  });
  for (const auto& note : outcome.notes) std::printf("%s\n", note.c_str());
  EXPECT_EQ(outcome.skipped, "");

  StoredState state = inspect(path);
  EXPECT_EQ(state.integrity, "ok");
  EXPECT_EQ(state.rows, "1");
  EXPECT_EQ(state.stamp, 3);
}

TEST(FullDisk, FullTmpfsFailsTheSaveAndKeepsTheRow) {
  CorvantSpace::testing::TempDir dir;
  const std::string mountPoint = dir.file("small");
  ASSERT_EQ(mkdir(mountPoint.c_str(), 0700), 0);
  ChildOutcome outcome = runInChild([&](ChildReport& report) {
    // A mount namespace of this child's own: the tmpfs is gone when it ends.
    const std::string refused = enterPrivateMountNamespace();
    if (!refused.empty()) {
      report.skip("no mount namespace here (" + refused + ")");
      return;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0) {
      report.skip(std::string("cannot mount a tmpfs here (") + std::strerror(errno) + ")");
      return;
    }
    const std::string path = mountPoint + "/ship.db";
    if (!report.check(idm().open(path).ok(), "open")) return;
    if (!saveStamp(1, report, "the first save")) return;
    closeDatabase();
    if (!report.check(idm().open(path).ok(), "reopen")) return;
    report.check(storedStamp() == 1, "the first save is not read back");

    // Fill the disk to its last byte.
    const std::string filler = mountPoint + "/filler";
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!report.check(fd >= 0, "cannot make the filler file")) return;
    std::vector<char> block(4096, 'x');
    std::size_t size = block.size();
    for (;;) {
      ssize_t n = ::write(fd, block.data(), size);
      if (n > 0) continue;
      if (size == 1) break;
      size /= 2;
    }
    ::close(fd);
    report.note("tmpfs filled");
    saveOnFullDisk(path, report, [&] { ::unlink(filler.c_str()); });
    StoredState state = inspect(path);
    report.check(state.stamp == 3, "the row on the tmpfs is not the last save");
    umount(mountPoint.c_str());
  });
  for (const auto& note : outcome.notes) std::printf("%s\n", note.c_str());
  if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
}
