// A project on a FUSE file system, as on a network share: a real bindfs
// mount of a temporary folder. There the store keeps the rollback journal
// (WAL needs every user on one computer), converts a file found in WAL mode
// when it is its only user, refuses it clearly while another program is
// using it, and says which file system it is on.
//
// Needs bindfs and a usable /dev/fuse (root, or a user allowed to mount
// FUSE); skipped, with the reason, where they are missing.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "tests/faults/fault_support.h"
#include "tests/test_support/TempDir.h"
#include "tests/test_support/child_process.h"

using namespace CorvantSpace::testing;

namespace {

// Runs a program to its end; its exit status, or -1 when it could not run.
int run(const std::vector<std::string>& command) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The connections SQLite opens in this process while `g_recording` is set
// (the library and this test share the system's SQLite, whose automatic
// extensions run at every open), each forgotten when it closes: the
// library's own connection, to read its settings from.
bool g_recording = false;
std::vector<sqlite3*> g_connections;

int forgetClosed(unsigned type, void*, void* closed, void*) {
  if (type == SQLITE_TRACE_CLOSE) {
    g_connections.erase(std::remove(g_connections.begin(), g_connections.end(), static_cast<sqlite3*>(closed)),
                        g_connections.end());
  }
  return 0;
}

int recordOpened(sqlite3* db, char**, const sqlite3_api_routines*) {
  if (g_recording) {
    g_connections.push_back(db);
    sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, forgetClosed, nullptr);
  }
  return SQLITE_OK;
}

// Opens `path` through the library and keeps its connection in view.
ResultMsg openWatched(const std::string& path) {
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(recordOpened));
  g_recording = true;
  ResultMsg opened = idm().open(path);
  g_recording = false;
  return opened;
}

// PRAGMA synchronous of the library's open connection: "1" is NORMAL, "2"
// FULL; a text saying what is wrong when there is not exactly one.
std::string librarySynchronous() {
  if (g_connections.size() != 1) return std::to_string(g_connections.size()) + " library connections open";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(g_connections.front(), "PRAGMA synchronous", -1, &statement, nullptr) != SQLITE_OK) {
    return sqlite3_errmsg(g_connections.front());
  }
  std::string value = sqlite3_step(statement) == SQLITE_ROW
                          ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                          : std::string("no row");
  sqlite3_finalize(statement);
  return value;
}

// `source` mounted at `point` with bindfs for the life of the object.
class BindfsMount {
 public:
  BindfsMount(const std::string& source, const std::string& point) : m_point(point) {
    if (run({"bindfs", "--version"}) != 0) {
      m_problem = "bindfs is not installed";
      return;
    }
    m_problem = CorvantSpace::testing::fuseUnavailable();
    if (!m_problem.empty()) return;
    if (run({"bindfs", "--no-allow-other", source, point}) != 0) {
      m_problem = "bindfs cannot mount here (no FUSE permission?)";
      return;
    }
    struct statfs info;
    if (statfs(point.c_str(), &info) != 0 || info.f_type != 0x65735546) {
      m_problem = "the bindfs mount is not a FUSE file system";
      unmount();
      return;
    }
    m_mounted = true;
  }
  ~BindfsMount() { unmount(); }
  BindfsMount(const BindfsMount&) = delete;
  BindfsMount& operator=(const BindfsMount&) = delete;

  const std::string& problem() const { return m_problem; }

 private:
  void unmount() {
    if (!m_mounted && m_problem.empty()) return;
    closeDatabase();
    if (run({"fusermount3", "-u", m_point}) != 0 && run({"fusermount", "-u", m_point}) != 0) {
      run({"umount", "-l", m_point});
    }
    m_mounted = false;
  }
  std::string m_point;
  std::string m_problem;
  bool m_mounted = false;
};

class NetworkFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    closeDatabase();
    ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(point.c_str(), 0755), 0);
    mount.reset(new BindfsMount(source, point));
    if (!mount->problem().empty()) GTEST_SKIP() << mount->problem();
  }
  void TearDown() override {
    closeDatabase();
    idm().setBusyTimeout(10000);
    mount.reset();
  }
  CorvantSpace::testing::TempDir dir;
  const std::string source = dir.file("disk");
  const std::string point = dir.file("share");
  std::unique_ptr<BindfsMount> mount;
};

// The rollback journal, synced at every commit (synchronous=FULL: with
// NORMAL a power cut can lose the last commits there).
TEST_F(NetworkFileSystem, ANewProjectUsesTheRollbackJournal) {
  ASSERT_TRUE(openWatched(point + "/ship.db").ok());
  EXPECT_EQ(idm().sharedFileSystem(), "FUSE");
  EXPECT_EQ(librarySynchronous(), "2") << "synchronous=FULL";
  BasicDataDAO d;
  stampValues(d, 1);
  ResultMsg r = d.save(0);
  ASSERT_TRUE(r.ok()) << r.msg;
  stampValues(d, 2);
  ASSERT_TRUE(d.save(0).ok());
  EXPECT_EQ(librarySynchronous(), "2") << "synchronous=FULL";
  // No log and no shared-memory index beside it while it is open.
  EXPECT_NE(access((source + "/ship.db-wal").c_str(), F_OK), 0);
  EXPECT_NE(access((source + "/ship.db-shm").c_str(), F_OK), 0);
  closeDatabase();
  EXPECT_EQ(RawDb(source + "/ship.db").scalar("PRAGMA journal_mode"), "delete");
  EXPECT_EQ(inspect(point + "/ship.db").stamp, 2);
  // The same file on the local disk is just a file there: WAL, NORMAL,
  // switched to after its first write there (until then the rollback
  // journal, synced at every commit).
  ASSERT_TRUE(openWatched(source + "/ship.db").ok());
  EXPECT_EQ(idm().sharedFileSystem(), "");
  EXPECT_EQ(librarySynchronous(), "2") << "synchronous=FULL before the switch";
  stampValues(d, 3);
  ASSERT_TRUE(d.save(0).ok());
  EXPECT_EQ(librarySynchronous(), "1") << "synchronous=NORMAL";
  closeDatabase();
  EXPECT_EQ(RawDb(source + "/ship.db").scalar("PRAGMA journal_mode"), "wal");
}

TEST_F(NetworkFileSystem, AFileInWalModeIsConvertedWhenItIsTheOnlyUser) {
  const std::string local = source + "/ship.db";
  ASSERT_TRUE(idm().open(local).ok());
  BasicDataDAO d;
  stampValues(d, 5);
  ASSERT_TRUE(d.save(0).ok());
  closeDatabase();
  ASSERT_EQ(RawDb(local).scalar("PRAGMA journal_mode"), "wal");

  ResultMsg opened = openWatched(point + "/ship.db");
  ASSERT_TRUE(opened.ok()) << opened.msg;
  EXPECT_EQ(librarySynchronous(), "2") << "synchronous=FULL";
  BasicDataDAO* found = nullptr;
  ASSERT_TRUE(BasicDataDAO::FindAll(found).ok());
  std::unique_ptr<BasicDataDAO> owned(found);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(stampOf(*found), 5);
  closeDatabase();
  EXPECT_EQ(RawDb(local).scalar("PRAGMA journal_mode"), "delete");
}

TEST_F(NetworkFileSystem, AFileInWalModeThatAnotherProgramIsReadingIsRefused) {
  const std::string local = source + "/ship.db";
  ASSERT_TRUE(idm().open(local).ok());
  BasicDataDAO d;
  stampValues(d, 6);
  ASSERT_TRUE(d.save(0).ok());
  closeDatabase();

  // Another program reading the file in WAL mode, through the same share
  // (locks taken on the disk underneath would not be seen through FUSE,
  // which is what makes WAL unsafe there).
  RawDb other(point + "/ship.db");
  ASSERT_EQ(other.exec("BEGIN"), "");
  ASSERT_EQ(other.scalar("SELECT count(*) FROM T_BasicData_1"), "1");
  idm().setBusyTimeout(200);
  ResultMsg opened = idm().open(point + "/ship.db");
  EXPECT_EQ(opened.code, CorvantSpace::ResultCode::kBusy) << opened.msg;
  EXPECT_NE(opened.msg.find("network file system (FUSE)"), std::string::npos) << opened.msg;
  EXPECT_NE(opened.msg.find("database server"), std::string::npos) << opened.msg;
  EXPECT_FALSE(idm().isOpen());
  ASSERT_EQ(other.exec("COMMIT"), "");
  EXPECT_EQ(other.scalar("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(other.scalar("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(other.scalar("SELECT count(*) FROM T_BasicData_1"), "1");
}

}  // namespace
