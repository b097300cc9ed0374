// Files and tables that the library did not write, or that were damaged:
// each is either reported (a failure code and a message) or read by the
// record's rules (a missing column or a text that is not a number reads as
// zero) — never a crash, never a silent success that loses the row.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "tests/faults/FaultSupport.h"
#include "tests/test_support/TempDir.h"

using namespace corvant_fault;
using corvant_test::readFileBytes;
using corvant_test::writeFileBytes;

namespace {

// The 44 columns with their declared type, for tables made by hand.
std::string columnList(const char* integerType, const char* realType) {
  std::string sql;
  for (std::size_t i = 0; i < kBasicDataColumnCount; ++i) {
    const BasicDataColumn& column = basicDataColumns()[i];
    sql += ", \"";
    sql += column.name;
    sql += "\" ";
    sql += column.isInteger() ? integerType : realType;
  }
  return sql;
}

// A database written by the library with one row (stamp 1) and, so that the
// file spans several pages, a second table of filler rows.
void makeGoodDatabase(const std::string& path) {
  ASSERT_TRUE(idm().open(path).ok());
  BasicDataDAO d;
  stampValues(d, 1);
  ASSERT_TRUE(d.save(0).ok());
  idm().close();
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
  idm().close();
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
    idm().close();
    path = dir.file("ship.db");
  }
  void TearDown() override { idm().close(); }
  corvant_test::TempDir dir;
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
    EXPECT_NE(access((path + "-wal").c_str(), F_OK), 0) << "a log appeared beside the refused file";
    EXPECT_NE(access((path + "-journal").c_str(), F_OK), 0) << "a journal appeared beside the refused file";
  }
}

// Reading a project writes nothing: opening a database in the rollback
// journal's mode and finding its row leave the file byte for byte; the
// switch to WAL mode waits for the first save.
TEST_F(BadDatabase, ReadingNeverChangesTheFile) {
  {
    RawDb raw(path);
    ASSERT_EQ(raw.exec("CREATE TABLE T_BasicData_1 (id INTEGER PRIMARY KEY" + columnList("INTEGER", "REAL") +
                       "); INSERT INTO T_BasicData_1 (id, CLPP_1) VALUES (5, 88.5)"),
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
    idm().close();
    EXPECT_EQ(readFileBytes(file), before) << file;
  }
  ASSERT_TRUE(idm().open(path).ok());
  BasicDataDAO d;
  stampValues(d, 3);
  ASSERT_TRUE(d.save(0).ok());
  idm().close();
  EXPECT_EQ(RawDb(path).scalar("PRAGMA journal_mode"), "wal");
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
    writeFileBytes(path, whole.substr(0, size));
    unlink((path + "-wal").c_str());
    unlink((path + "-shm").c_str());
    Attempt a = attempt(path);
    expectReportedOrOk(a.opened, path, "open");
    expectReportedOrOk(a.found, path, "FindAll");
    expectReportedOrOk(a.saved, path, "save");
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
      writeFileBytes(path, damaged);
      unlink((path + "-wal").c_str());
      unlink((path + "-shm").c_str());
      Attempt a = attempt(path);
      expectReportedOrOk(a.opened, path, "open");
      expectReportedOrOk(a.found, path, "FindAll");
      expectReportedOrOk(a.saved, path, "save");
    }
  }
}

TEST_F(BadDatabase, MissingColumnsReadAsZeroAndTheSaveIsRefused) {
  {
    RawDb raw(path);
    ASSERT_EQ(raw.exec("CREATE TABLE T_BasicData_1 (id INTEGER PRIMARY KEY, CLPP_1 REAL, CCalflag_8 INTEGER);"
                       "INSERT INTO T_BasicData_1 VALUES (4, 120.5, 3)"),
              "");
  }
  Attempt a = attempt(path);
  ASSERT_TRUE(a.opened.ok());
  ASSERT_TRUE(a.found.ok()) << a.found.msg;
  ASSERT_NE(a.record, nullptr);
  EXPECT_EQ(a.record->id, 4);
  EXPECT_EQ(a.record->CLPP_1, 120.5);
  EXPECT_EQ(a.record->CCalflag_8, 3);
  EXPECT_EQ(a.record->CZf_49, 0.0);
  EXPECT_EQ(a.record->CBilgeKeel_1, 0);
  EXPECT_NE(a.saved.code, 0);
  EXPECT_NE(a.saved.msg.find("T_BasicData_1"), std::string::npos) << a.saved.msg;
  RawDb raw(path);
  EXPECT_EQ(raw.scalar("SELECT CLPP_1 || ' ' || CCalflag_8 FROM T_BasicData_1 WHERE id=4"), "120.5 3");
}

TEST_F(BadDatabase, ExtraColumnsAreReadAroundAndKept) {
  {
    RawDb raw(path);
    ASSERT_EQ(raw.exec("CREATE TABLE T_BasicData_1 (id INTEGER PRIMARY KEY, CNote TEXT" +
                       columnList("INTEGER", "REAL") + ", CLater BLOB);"
                       "INSERT INTO T_BasicData_1 (id, CNote, CLPP_1, CLater) VALUES (2, 'keep me', 99.25, x'00ff')"),
              "");
  }
  Attempt a = attempt(path);
  ASSERT_TRUE(a.opened.ok());
  ASSERT_TRUE(a.found.ok()) << a.found.msg;
  ASSERT_NE(a.record, nullptr);
  EXPECT_EQ(a.record->CLPP_1, 99.25);
  ASSERT_TRUE(a.saved.ok()) << a.saved.msg;
  StoredState state = inspect(path);
  EXPECT_EQ(state.stamp, 7);
  EXPECT_EQ(state.id, 2);
  RawDb raw(path);
  EXPECT_EQ(raw.scalar("SELECT CNote || ' ' || hex(CLater) FROM T_BasicData_1"), "keep me 00FF");
}

// Columns declared with other types, or none, holding texts, blobs, NULLs and
// numbers out of range: every member reads by its own type's rules.
TEST_F(BadDatabase, WronglyTypedColumnsAndTextsThatAreNoNumbersReadByTheRules) {
  struct Case {
    const char* column;
    const char* sqlValue;
    double expected;  // an integer member compares as int
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"CCalflag_8", "'12.5'", 12},            // a real text in an integer member
      {"CBilgeKeel_1", "'abc'", 0},            // no number
      {"CFreeboardType_1", "'  -7 tons'", -7},  // leading blanks, trailing words
      {"CMainOperateArea_49", "99999999999", INT_MAX},
      {"CMaxAngleMorethan40_49", "-99999999999", INT_MIN},
      {"CRudderStockFlag_1", "x'3432'", 42},  // a blob holding the text "42"
      {"CAWL_49", "'1e3'", 1000},
      {"CAdk_49", "'12,5'", 12},
      {"CB1_49", "NULL", 0},
      {"CBallastDraught_1", "'1e999'", inf},
      {"CBlockCoefficient_1", "'-inf'", -inf},
      {"CBlockCoefficient_Tbal_49", "''", 0},
      {"CD1Distance_1", "'0x1p4'", 16},
      {"CDesignDraught_1", "x''", 0},
      {"CDesignSpeed_1", "'   '", 0},
      {"CEmeBallDraught_1", "'.5e-1x'", 0.05},
      {"CLPP_1", "1e308 * 10", inf},
      {"CZf_49", "'\xe4\xb8\xad'", 0},  // a Chinese character
  };
  for (const char* declared : {"TEXT", "BLOB", "", "NUMERIC"}) {
    SCOPED_TRACE(std::string("declared type ") + declared);
    unlink(path.c_str());
    std::string insertColumns = "id", insertValues = "9";
    for (const Case& c : cases) {
      insertColumns += std::string(", ") + c.column;
      insertValues += std::string(", ") + c.sqlValue;
    }
    {
      RawDb raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
      ASSERT_EQ(raw.exec("CREATE TABLE T_BasicData_1 (id INTEGER PRIMARY KEY" + columnList(declared, declared) +
                         "); INSERT INTO T_BasicData_1 (" + insertColumns + ") VALUES (" + insertValues + ")"),
                "");
    }
    Attempt a = attempt(path);
    ASSERT_TRUE(a.opened.ok());
    ASSERT_TRUE(a.found.ok()) << a.found.msg;
    ASSERT_NE(a.record, nullptr);
    EXPECT_EQ(a.record->id, 9);
    for (const Case& c : cases) {
      const BasicDataColumn* column = CorvantSpace::findBasicDataColumn(c.column);
      ASSERT_NE(column, nullptr);
      if (column->isInteger()) {
        EXPECT_EQ((*a.record).*column->intMember, static_cast<int>(c.expected)) << c.column << " = " << c.sqlValue;
      } else {
        EXPECT_EQ((*a.record).*column->realMember, c.expected) << c.column << " = " << c.sqlValue;
      }
    }
    // The row is then rewritten with whole values, and read back as saved.
    EXPECT_TRUE(a.saved.ok()) << a.saved.msg;
    StoredState state = inspect(path);
    EXPECT_EQ(state.stamp, 7);
    EXPECT_EQ(state.rows, "1");
  }
}

TEST_F(BadDatabase, ATableWithoutAnIdColumnIsReported) {
  {
    RawDb raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_EQ(raw.exec("CREATE TABLE T_BasicData_1 (CLPP_1 REAL" + std::string() + ");"
                       "INSERT INTO T_BasicData_1 VALUES (5.5)"),
              "");
  }
  Attempt a = attempt(path);
  ASSERT_TRUE(a.opened.ok());
  EXPECT_NE(a.found.code, 0);
  EXPECT_NE(a.found.msg.find("T_BasicData_1"), std::string::npos) << a.found.msg;
  EXPECT_EQ(a.record, nullptr);
  EXPECT_NE(a.saved.code, 0);
  EXPECT_NE(a.saved.msg.find("T_BasicData_1"), std::string::npos) << a.saved.msg;
  EXPECT_EQ(RawDb(path).scalar("SELECT CLPP_1 FROM T_BasicData_1"), "5.5");
}

TEST_F(BadDatabase, AViewInPlaceOfTheTableIsReported) {
  {
    RawDb raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_EQ(raw.exec("CREATE VIEW T_BasicData_1 AS SELECT 1 AS id, 2.5 AS CLPP_1"), "");
  }
  Attempt a = attempt(path);
  ASSERT_TRUE(a.opened.ok());
  expectReportedOrOk(a.found, path, "FindAll");
  EXPECT_NE(a.saved.code, 0) << "a save into a view reported success";
  EXPECT_NE(a.saved.msg.find("T_BasicData_1"), std::string::npos) << a.saved.msg;
}

// A table wider than the 80 slots of a row: the columns beyond slot 80 are
// not read (they read as zero), and nothing overruns.
TEST_F(BadDatabase, ColumnsBeyondEightySlotsReadAsZero) {
  std::string wide;
  for (int i = 0; i < 60; ++i) wide += ", CPad" + std::to_string(i);
  {
    RawDb raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_EQ(raw.exec("CREATE TABLE T_BasicData_1 (id INTEGER PRIMARY KEY" + wide + columnList("INTEGER", "REAL") +
                       "); INSERT INTO T_BasicData_1 (id, CAWL_49, CZf_49) VALUES (3, 1.5, 2.5)"),
              "");
  }
  ASSERT_TRUE(idm().open(path).ok());
  BasicDataDAO* found = nullptr;
  ResultMsg r = BasicDataDAO::FindAll(found);
  std::unique_ptr<BasicDataDAO> owned(found);
  ASSERT_TRUE(r.ok()) << r.msg;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->id, 3);
  EXPECT_EQ(found->CAWL_49, 1.5);  // column 62: within the 80 slots
  EXPECT_EQ(found->CZf_49, 0.0);   // column 105: beyond them
  idm().close();
}
