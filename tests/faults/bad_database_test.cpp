// Files that the library did not write, or that were damaged: each is
// either reported (a failure code and a message) or read by the record's
// rules — never a crash, never a silent success that loses the row. (Tables
// of the wrong shape, on every store: tests/persistence/store_contract_test.cpp.)
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "tests/faults/fault_support.h"
#include "tests/test_support/TempDir.h"

using namespace CorvantSpace::testing;
using CorvantSpace::testing::readFileBytes;
using CorvantSpace::testing::writeFileBytes;

namespace {

// A database written by the library with one row (stamp 1) and, so that the
// file spans several pages, a second table of filler rows.
void makeGoodDatabase(const std::string& path) {
  ASSERT_TRUE(idm().open(path).ok());
  BasicDataDAO d;
  stampValues(d, 1);
  ASSERT_TRUE(d.save(0).ok());
  closeDatabase();
  RawDb raw(path);
  ASSERT_EQ(raw.exec("PRAGMA journal_mode=DELETE; CREATE TABLE filler(x); "
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400) "
                     "INSERT INTO filler SELECT randomblob(100) FROM n"),
            "");
}

// Opens, finds, and tries a save; whatever happens must be a clean report
// or a read by the rules. Returns the record found (null if none).
struct Attempt {
  ResultMsg opened, found, saved;
  std::unique_ptr<BasicDataDAO> record;
};
Attempt attempt(const std::string& path) {
  Attempt a;
  a.opened = idm().open(path);
  if (!a.opened.ok()) return a;
  BasicDataDAO* found = nullptr;
  a.found = BasicDataDAO::FindAll(found);
  a.record.reset(found);
  BasicDataDAO d;
  stampValues(d, 7);
  a.saved = d.save(0);
  closeDatabase();
  return a;
}

void expectReportedOrOk(const ResultMsg& r, const std::string& path, const char* what) {
  if (r.ok()) return;
  EXPECT_FALSE(r.msg.empty()) << what << " failed with code " << r.code << " and no message";
  EXPECT_NE(r.msg.find(path), std::string::npos) << what << ": the message does not name the file: " << r.msg;
}

}  // namespace

class BadDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    closeDatabase();
    path = dir.file("ship.db");
  }
  void TearDown() override { closeDatabase(); }

  // The file made of `bytes` alone (no -wal or -shm beside it), opened,
  // read and saved: each step succeeds or answers a message naming the file.
  Attempt attemptOn(const std::string& bytes) {
    writeFileBytes(path, bytes);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    Attempt a = attempt(path);
    expectReportedOrOk(a.opened, path, "open");
    expectReportedOrOk(a.found, path, "FindAll");
    expectReportedOrOk(a.saved, path, "save");
    return a;
  }

  CorvantSpace::testing::TempDir dir;
  std::string path;
};

// Whatever its size: SQLite itself takes a file shorter than its header for
// an empty database, and setting up WAL mode would then write one over it.
TEST_F(BadDatabase, FilesThatAreNoDatabaseAreReportedAndLeftAlone) {
  const std::vector<std::string> contents = {
      "\n", "a", " ", "\n\n", "ab", std::string(1, '\0'),
      std::string(4096, 'x'),
      "just a short note\n",
      std::string("SQLite format 3") + std::string(1, '\0') + std::string(84, '\xff'),  // header, nonsense after
      std::string("SQLite format 3") + std::string(1, '\0'),                              // the header alone
      std::string(100, '\0') + std::string(3996, '\x7f'),
  };
  for (const std::string& bytes : contents) {
    writeFileBytes(path, bytes);
    ResultMsg r = idm().open(path);
    EXPECT_EQ(r.code, CorvantSpace::ResultCode::kNotADatabase)
        << "a file of " << bytes.size() << " bytes: " << r.code << " " << r.msg;
    EXPECT_EQ(r.msg, "file is not a database: " + path);
    BasicDataDAO* found = nullptr;
    EXPECT_NE(BasicDataDAO::FindAll(found).code, 0);
    EXPECT_EQ(found, nullptr);
    BasicDataDAO d;
    EXPECT_NE(d.save(0).code, 0) << "a save without an open database reported success";
    EXPECT_EQ(readFileBytes(path), bytes) << "the refused file of " << bytes.size() << " bytes was changed";
    EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << "a log appeared beside the refused file";
    EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << "a journal appeared beside the refused file";
  }
}

// Reading a project writes nothing: opening a database in the rollback
// journal's mode and finding its row leave the file byte for byte; the
// switch to WAL mode waits for the first save.
TEST_F(BadDatabase, ReadingNeverChangesTheFile) {
  {
    RawDb raw(path);
    ASSERT_EQ(raw.exec("CREATE TABLE T_BasicData_1 (id INTEGER PRIMARY KEY, CLPP_1 REAL);"
                       "INSERT INTO T_BasicData_1 (id, CLPP_1) VALUES (5, 88.5)"),
              "");
  }
  writeFileBytes(dir.file("empty.db"), "");
  for (const std::string& file : {path, dir.file("empty.db")}) {
    const std::string before = readFileBytes(file);
    ASSERT_TRUE(idm().open(file).ok());
    BasicDataDAO* found = nullptr;
    ASSERT_TRUE(BasicDataDAO::FindAll(found).ok());
    std::unique_ptr<BasicDataDAO> owned(found);
    if (file == path) {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->CLPP_1, 88.5);
    }
    closeDatabase();
    EXPECT_EQ(readFileBytes(file), before) << file;
  }
  ASSERT_TRUE(idm().open(dir.file("empty.db")).ok());
  BasicDataDAO d;
  stampValues(d, 3);
  ASSERT_TRUE(d.save(0).ok());
  closeDatabase();
  EXPECT_EQ(RawDb(dir.file("empty.db")).scalar("PRAGMA journal_mode"), "wal");
}

TEST_F(BadDatabase, AnEmptyFileIsANewDatabase) {
  writeFileBytes(path, "");
  Attempt a = attempt(path);
  ASSERT_TRUE(a.opened.ok()) << a.opened.msg;
  EXPECT_TRUE(a.found.ok()) << a.found.msg;
  EXPECT_EQ(a.record, nullptr);
  EXPECT_TRUE(a.saved.ok()) << a.saved.msg;
  EXPECT_EQ(inspect(path).stamp, 7);
}

TEST_F(BadDatabase, TruncatedFilesAreReportedOrReadNeverACrash) {
  makeGoodDatabase(path);
  const std::string whole = readFileBytes(path);
  ASSERT_GT(whole.size(), 16384u);
  int reported = 0;
  for (std::size_t size : {std::size_t{1}, std::size_t{50}, std::size_t{100}, std::size_t{512}, std::size_t{4095},
                           std::size_t{4096}, std::size_t{8192}, whole.size() / 2, whole.size() - 4096,
                           whole.size() - 1}) {
    Attempt a = attemptOn(whole.substr(0, size));
    if (!a.opened.ok() || !a.found.ok() || !a.saved.ok()) ++reported;
    // A row read from a damaged file is read by the rules: whole or nothing
    // of what was stored, never values from nowhere.
    if (a.record) {
      EXPECT_EQ(stampOf(*a.record), 1) << "truncated at " << size;
    }
  }
  EXPECT_GT(reported, 0) << "no truncation was noticed at all";
}

TEST_F(BadDatabase, DamagedPagesAreReportedOrReadNeverACrash) {
  makeGoodDatabase(path);
  const std::string whole = readFileBytes(path);
  const std::size_t pages = whole.size() / 4096;
  for (std::size_t page = 1; page < pages && page < 12; ++page) {
    for (std::size_t offset : {std::size_t{0}, std::size_t{8}, std::size_t{100}, std::size_t{2000}}) {
      std::string damaged = whole;
      for (std::size_t i = 0; i < 64 && page * 4096 + offset + i < damaged.size(); ++i) {
        damaged[page * 4096 + offset + i] = static_cast<char>(0xA5 ^ (i * 37));
      }
      attemptOn(damaged);
    }
  }
}
