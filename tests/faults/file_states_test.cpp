// The states a project file can be found in, and what opening it does: it
// never reads what another program has not committed, never applies a log
// or journal to a file that is not a database, never opens what is not a
// regular file, and never changes a file it only reads. Each case states
// the file's bytes (SHA-256) before and after where they must stay, the
// code and the message. Other programs are real processes: forked children
// on the plain SQLite C interface, holding their locks or killed mid-write.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "tests/faults/fault_child.h"
#include "tests/faults/fault_support.h"
#include "tests/test_support/TempDir.h"
#include "tests/test_support/file_digest.h"

using namespace CorvantSpace::testing;
namespace ResultCode = CorvantSpace::ResultCode;

namespace {

constexpr int kBusyTimeoutMs = 300;

// Another program on the file: a forked child that runs `startSql` on its
// own connection and then waits, its transaction open, until it is let
// finish (`finishSql`, then a normal close) or is killed as a crash would
// end it.
class OtherProgram {
 public:
  OtherProgram(const std::string& path, const std::string& startSql, const std::string& finishSql) {
    closeDatabase();  // no connection crosses fork()
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    std::fflush(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
      close(toChild[1]);
      close(fromChild[0]);
      sqlite3* db = nullptr;
      const bool opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
      char* error = nullptr;
      const bool started = opened && sqlite3_exec(db, startSql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
      const std::string answer = started ? "R" : std::string("E") + (error ? error : sqlite3_errmsg(db));
      if (::write(fromChild[1], answer.data(), answer.size()) < 0) _exit(2);
      close(fromChild[1]);
      char command = 0;
      if (::read(toChild[0], &command, 1) != 1) _exit(0);
      sqlite3_exec(db, finishSql.c_str(), nullptr, nullptr, nullptr);
      sqlite3_close(db);
      _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_commands = toChild[1];
    char buffer[512];
    const ssize_t n = ::read(fromChild[0], buffer, sizeof buffer);
    close(fromChild[0]);
    m_answer = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "no answer";
  }
  ~OtherProgram() { kill(); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  // "R" when its start ran; otherwise what failed.
  const std::string& answer() const { return m_answer; }
  void release() { end(false); }
  void kill() { end(true); }

 private:
  void end(bool crash) {
    if (m_pid <= 0) return;
    if (crash) {
      ::kill(m_pid, SIGKILL);
    } else if (::write(m_commands, "F", 1) < 0) {
      ::kill(m_pid, SIGKILL);
    }
    close(m_commands);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
  }
  pid_t m_pid = -1;
  int m_commands = -1;
  std::string m_answer;
};

int storedStamp() {
  BasicDataDAO* found = nullptr;
  const ResultMsg r = BasicDataDAO::FindAll(found);
  std::unique_ptr<BasicDataDAO> owned(found);
  if (!r.ok()) return -2;
  return found ? stampOf(*found) : 0;
}

// A project of one row (stamp 1) in the rollback-journal mode, beside a
// table of 3000 rows, enough to spill a transaction's pages into the file.
void makeRollbackProject(const std::string& path) {
  ASSERT_NO_FATAL_FAILURE(saveStampedRowAndClose(path));
  RawDb raw(path);
  ASSERT_EQ(raw.exec("PRAGMA journal_mode=DELETE; CREATE TABLE bulk (x); "
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                     "INSERT INTO bulk SELECT randomblob(100) FROM n"),
            "");
}

struct LockCase {
  const char* name;
  bool rollbackJournal;
  const char* start;       // the other program's unfinished work
  int openCode;            // what the open answers while it holds it
  bool crash;              // the other program is killed (else it commits)
  int stampAfter;          // the stamp read once it has gone
};

class AnotherProgramsWrite : public ::testing::TestWithParam<LockCase> {
 protected:
  void TearDown() override {
    closeDatabase();
    idm().setBusyTimeout(10000);
  }
};

TEST_P(AnotherProgramsWrite, IsWaitedForThenAnsweredBusyAndNeverReadPast) {
  const LockCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.file("ship.db");
  if (c.rollbackJournal) {
    ASSERT_NO_FATAL_FAILURE(makeRollbackProject(path));
  } else {
    ASSERT_NO_FATAL_FAILURE(saveStampedRowAndClose(path));
  }
  OtherProgram other(path, c.start, "COMMIT");
  ASSERT_EQ(other.answer(), "R");
  const std::string before = fileSha256(path);
  idm().setBusyTimeout(kBusyTimeoutMs);
  const ResultMsg opened = idm().open(path);
  EXPECT_EQ(opened.code, c.openCode) << opened.msg;
  if (opened.ok()) {
    // The log lets a reader read the last commit beside a writer; a write
    // waits for the busy timeout, then answers 5.
    EXPECT_EQ(storedStamp(), 1);
    BasicDataDAO d;
    stampValues(d, 2);
    const ResultMsg saved = d.save(0);
    EXPECT_EQ(saved.code, ResultCode::kBusy) << saved.msg;
    EXPECT_NE(saved.msg.find(path), std::string::npos) << saved.msg;
  } else {
    EXPECT_NE(opened.msg.find("another program is writing it and did not finish within the 300 ms"),
              std::string::npos)
        << opened.msg;
    EXPECT_NE(opened.msg.find(path), std::string::npos) << opened.msg;
  }
  closeDatabase();
  EXPECT_EQ(fileSha256(path), before) << "the file changed while another program wrote it";
  if (c.crash) {
    other.kill();
  } else {
    other.release();
  }
  ASSERT_TRUE(idm().open(path).ok());
  EXPECT_EQ(storedStamp(), c.stampAfter);
  closeDatabase();
  EXPECT_EQ(RawDb(path).scalar("PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Locks, AnotherProgramsWrite,
    ::testing::Values(
        LockCase{"exclusive_lock_on_a_log_file", false, "BEGIN EXCLUSIVE", 0, false, 1},
        LockCase{"exclusive_lock_on_a_rollback_file", true, "BEGIN EXCLUSIVE", ResultCode::kBusy, false, 1},
        LockCase{"delete_spilled_into_the_file_then_committed", true,
                 "PRAGMA cache_size=1; BEGIN; DELETE FROM bulk; DELETE FROM T_BasicData_1;", ResultCode::kBusy, false,
                 0},
        LockCase{"delete_spilled_into_the_file_then_killed", true,
                 "PRAGMA cache_size=1; BEGIN; DELETE FROM bulk; DELETE FROM T_BasicData_1;", ResultCode::kBusy, true,
                 1}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// A killed writer's journal in a project this user may only read: the open
// refuses (code 8, saying who can recover it), as the sqlite3 client's
// -readonly does, and never shows the values of the unfinished write.
TEST(FileStates, AKilledWritersJournalInAReadOnlyProjectIsRefusedNotReadPast) {
  TempDir dir;
  const std::string folder = dir.file("ship");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/ship.db";
  ASSERT_NO_FATAL_FAILURE(makeRollbackProject(path));
  {
    OtherProgram writer(path, "PRAGMA cache_size=1; BEGIN; UPDATE T_BasicData_1 SET CLPP_1 = 999.5; DELETE FROM bulk;",
                        "COMMIT");
    ASSERT_EQ(writer.answer(), "R");
    writer.kill();
  }
  ASSERT_EQ(access((path + "-journal").c_str(), F_OK), 0) << "the killed writer left no journal";
  const std::vector<std::string> files = {path, path + "-journal"};
  std::vector<std::string> before;
  for (const std::string& f : files) before.push_back(fileSha256(f));
  const Unprivileged who = unprivilegedUser();
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const ChildOutcome outcome = runInChild([&](ChildReport& report) {
    if (!dropPrivileges(who, report)) return;
    const ResultMsg opened = idm().open(path);
    report.check(opened.code == ResultCode::kReadOnly, "the open answered " + std::to_string(opened.code) + ": " +
                                                           opened.msg);
    report.check(opened.msg.find("another program's write to it was cut off") != std::string::npos &&
                     opened.msg.find("someone who may write the folder must open it once") != std::string::npos &&
                     opened.msg.find(path) != std::string::npos,
                 "the message does not say what to do: " + opened.msg);
    if (opened.ok()) report.check(storedStamp() == 1, "the unfinished write's values were shown");
    closeDatabase();
  });
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(fileSha256(files[i]), before[i]) << files[i];
  // Someone who may write the folder recovers it: the write never happened.
  ASSERT_TRUE(idm().open(path).ok());
  EXPECT_EQ(storedStamp(), 1);
  closeDatabase();
  EXPECT_EQ(fileSha256(path + "-journal"), "<missing>");
}

// What is not a regular file is refused before anything opens it: a FIFO
// would block the open for good, a device would get a journal beside it.
// A reader's open (openExisting) of a file that has gone makes nothing.
TEST(FileStates, WhatIsNotARegularFileIsRefusedWithItsReason) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo.db").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.file("folder.db").c_str(), 0755), 0);
  writeFileBytes(dir.file("plain"), "x");
  struct Case {
    std::string path;
    const char* reason;
  };
  std::vector<Case> cases = {
      {dir.file("fifo.db"), "is a FIFO, not a database file"},
      {dir.file("folder.db"), "is a directory, not a database file"},
      {dir.file("missing/ship.db"), "no such folder"},
      {dir.file("plain/ship.db"), "a part of its folder is not a folder"},
  };
  struct stat null;
  const bool nullIsADevice = stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode);
  if (nullIsADevice) cases.push_back({"/dev/null", "is a character device, not a database file"});
  const bool nullJournalBefore = access("/dev/null-journal", F_OK) == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // In a child with an alarm: an open that blocks ends the child, which
    // the parent reports.
    runInChild([&](ChildReport& report) {
      alarm(30);
      const ResultMsg opened = idm().open(c.path);
      report.check(opened.code == ResultCode::kCannotOpen, "answered " + std::to_string(opened.code) + ": " + opened.msg);
      report.check(opened.msg.find(c.reason) != std::string::npos && opened.msg.find(c.path) != std::string::npos,
                   "the message does not give the reason: " + opened.msg);
    });
    EXPECT_NE(access((c.path + "-journal").c_str(), F_OK), 0) << "a journal was made beside it";
  }
  if (nullIsADevice) {
    EXPECT_EQ(access("/dev/null-journal", F_OK) == 0, nullJournalBefore);
  }
  // A reader's open of a file that has gone makes none.
  const ResultMsg gone = idm().openExisting(dir.file("gone.db"));
  EXPECT_EQ(gone.code, ResultCode::kCannotOpen) << gone.msg;
  EXPECT_EQ(gone.msg, "unable to open database file: no such file: " + dir.file("gone.db"));
  EXPECT_NE(access(dir.file("gone.db").c_str(), F_OK), 0) << "the open made the file";
}

// A log or journal of another database beside a file that is not one: the
// file is refused as it is, and neither it nor what lies beside it changes.
TEST(FileStates, AFileThatIsNotADatabaseStaysAsItWasWhateverLiesBesideIt) {
  TempDir dir;
  // Another database's committed log, and another database's hot journal
  // of an unfinished write, each left behind by a killed program.
  const std::string logged = dir.file("logged.db");
  ASSERT_NO_FATAL_FAILURE(saveStampedRowAndClose(logged));
  {
    OtherProgram writer(logged, "PRAGMA wal_autocheckpoint=0; UPDATE T_BasicData_1 SET CLPP_1 = 7;", "");
    ASSERT_EQ(writer.answer(), "R");
    writer.kill();
  }
  const std::string journaled = dir.file("journaled.db");
  ASSERT_NO_FATAL_FAILURE(makeRollbackProject(journaled));
  {
    OtherProgram writer(journaled, "PRAGMA cache_size=1; BEGIN; DELETE FROM bulk;", "COMMIT");
    ASSERT_EQ(writer.answer(), "R");
    writer.kill();
  }
  const std::string log = readFileBytes(logged + "-wal");
  const std::string journal = readFileBytes(journaled + "-journal");
  ASSERT_GT(log.size(), 32u);
  ASSERT_GT(journal.size(), 28u);

  std::string text;
  while (text.size() < 1216351) text += "line of a text that is no database\n";
  text.resize(1216351);
  struct Case {
    const char* name;
    std::string content;
    const char* suffix;
    const std::string* beside;
  };
  const Case cases[] = {
      {"text_with_a_log", text, "-wal", &log},
      {"text_with_a_journal", text, "-journal", &journal},
      {"short_text_with_a_log", "not a database\n", "-wal", &log},
      {"short_text_with_a_journal", "not a database\n", "-journal", &journal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".txt");
    writeFileBytes(path, c.content);
    writeFileBytes(path + c.suffix, *c.beside);
    const std::string before = fileSha256(path);
    const std::string besideBefore = fileSha256(path + c.suffix);
    const ResultMsg opened = idm().open(path);
    EXPECT_EQ(opened.code, ResultCode::kNotADatabase) << opened.msg;
    EXPECT_EQ(opened.msg, "file is not a database: " + path);
    closeDatabase();
    EXPECT_EQ(fileSha256(path), before);
    EXPECT_EQ(fileSha256(path + c.suffix), besideBefore);
    EXPECT_EQ(fileSha256(path + "-shm"), "<missing>");
  }
}

// Reading changes no file: a log with a committed save is left as it is
// (not copied into the file and deleted), and a write refused in the
// rollback-journal mode leaves the file in that mode, byte for byte.
TEST(FileStates, ReadingAndRefusedWritesChangeNoFile) {
  TempDir dir;
  const std::string path = dir.file("ship.db");
  ASSERT_NO_FATAL_FAILURE(saveStampedRowAndClose(path));
  runInChild([&](ChildReport& report) {
    report.check(idm().open(path).ok(), "the child cannot open the file");
    BasicDataDAO d;
    stampValues(d, 2);
    report.check(d.save(0).ok(), "the child cannot save");
    _exit(0);  // ends without closing: the save stays in the log
  });
  ASSERT_NE(fileSha256(path + "-wal"), "<missing>");
  const std::string file = fileSha256(path);
  const std::string log = fileSha256(path + "-wal");
  ASSERT_TRUE(idm().open(path).ok());
  EXPECT_EQ(storedStamp(), 2);
  closeDatabase();
  EXPECT_EQ(fileSha256(path), file) << "reading copied the log into the file";
  EXPECT_EQ(fileSha256(path + "-wal"), log) << "reading changed or deleted the log";

  const std::string rollback = dir.file("rollback.db");
  ASSERT_NO_FATAL_FAILURE(makeRollbackProject(rollback));
  const std::string rollbackBefore = fileSha256(rollback);
  ASSERT_TRUE(idm().open(rollback).ok());
  const ResultMsg refused = idm().runInTransaction([] {
    EXPECT_EQ(storedStamp(), 1);
    return ResultMsg{ResultCode::kError, "refused by the caller"};
  });
  EXPECT_EQ(refused.msg, "refused by the caller");
  closeDatabase();
  EXPECT_EQ(fileSha256(rollback), rollbackBefore);
  EXPECT_EQ(RawDb(rollback).scalar("PRAGMA journal_mode"), "delete");
  for (const char* side : {"-wal", "-shm", "-journal"}) EXPECT_EQ(fileSha256(rollback + side), "<missing>") << side;
}

// An archived project (WAL mode, folder read-only, no -wal, no -shm) is
// read as immutable only while that holds: once its folder can be written,
// the next save opens it as any file and goes through.
TEST(FileStates, AnArchivedProjectIsReadAsImmutableOnlyWhileItIsOne) {
  TempDir dir;
  const std::string folder = dir.file("archive");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/ship.db";
  ASSERT_NO_FATAL_FAILURE(saveStampedRowAndClose(path));
  const Unprivileged who = unprivilegedUser();
  ASSERT_NO_FATAL_FAILURE(giveProjectTo(who, dir.path(), folder, path));
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const ChildOutcome outcome = runInChild([&](ChildReport& report) {
    if (!dropPrivileges(who, report)) return;
    report.check(idm().open(path).ok(), "the archived project does not open");
    report.check(storedStamp() == 1, "the archived project does not read");
    BasicDataDAO d;
    stampValues(d, 2);
    const ResultMsg refused = d.save(0);
    report.check(refused.code == ResultCode::kReadOnly, "a save into the archive answered " +
                                                            std::to_string(refused.code) + ": " + refused.msg);
    report.check(chmod(folder.c_str(), 0755) == 0, "the folder cannot be made writable");
    const ResultMsg saved = d.save(0);
    report.check(saved.ok(), "once the folder can be written the save still fails: " + saved.msg);
    report.check(storedStamp() == 2, "the save is not read back");
    closeDatabase();
  });
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
  EXPECT_EQ(inspect(path).stamp, 2);
}

// A table whose page another program damaged (its cell count raised, so
// that reads show rows nobody stored) is never written into: the save
// answers code 11 with what SQLite's check found, and the file stays byte
// for byte.
TEST(FileStates, ADamagedTableIsNeverWrittenInto) {
  TempDir dir;
  const std::string path = dir.file("ship.db");
  ASSERT_NO_FATAL_FAILURE(saveStampedRowAndClose(path));
  std::string root;
  {
    RawDb raw(path);
    ASSERT_EQ(raw.exec("PRAGMA journal_mode=DELETE"), "");
    root = raw.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'T_BasicData_1'");
    ASSERT_EQ(raw.scalar("PRAGMA page_size"), "4096");
  }
  std::string bytes = readFileBytes(path);
  const std::size_t page = (static_cast<std::size_t>(std::stoi(root)) - 1) * 4096;
  ASSERT_EQ(static_cast<unsigned char>(bytes[page]), 13) << "the table's root is not a leaf page";
  bytes[page + 3] = 0;
  bytes[page + 4] = 9;  // nine cells where there is one
  writeFileBytes(path, bytes);
  const std::string before = fileSha256(path);
  ASSERT_TRUE(idm().open(path).ok());
  BasicDataDAO d;
  stampValues(d, 2);
  const ResultMsg saved = d.save(0);
  closeDatabase();
  EXPECT_EQ(saved.code, ResultCode::kCorrupt) << saved.msg;
  EXPECT_NE(saved.msg.find("cannot save into T_BasicData_1: the file is damaged: SQLite's check of the table found"),
            std::string::npos)
      << saved.msg;
  EXPECT_NE(saved.msg.find("restore the project from a copy: " + path), std::string::npos) << saved.msg;
  // A read shows no rows nobody stored: it answers the same finding.
  ASSERT_TRUE(idm().open(path).ok());
  BasicDataDAO* found = nullptr;
  const ResultMsg read = BasicDataDAO::FindAll(found);
  delete found;
  closeDatabase();
  EXPECT_EQ(read.code, ResultCode::kCorrupt) << read.msg;
  EXPECT_NE(read.msg.find("cannot read T_BasicData_1: the file is damaged: SQLite's check of the table found"),
            std::string::npos)
      << read.msg;
  EXPECT_EQ(fileSha256(path), before);
}

}  // namespace
