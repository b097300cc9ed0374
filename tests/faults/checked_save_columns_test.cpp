// A host's own record saved into a column that another program declared:
// a value the column keeps is a save; a value the column turns into another
// one (a whole number past 2^53 in a REAL column, a REAL in a TEXT column
// kept to 15 digits, "007" in an INTEGER column) is refused with what
// differed, and the stored row stays as it was.
#include <gtest/gtest.h>

#include <string>

#include "framework/DAO.h"
#include "framework/InstanceDataManager.h"
#include "framework/Mapper.h"
#include "framework/ResultCodes.h"
#include "tests/test_support/SqliteClient.h"
#include "tests/test_support/TempDir.h"

using CorvantSpace::TableRecord;
using CorvantSpace::testing::SqliteClient;
using CorvantSpace::testing::TempDir;

namespace {

// A record of one column "n" of table "t", written as it is given.
class OneValue : public CorvantSpace::subDBDAO {
 public:
  int type = CorvantSpace::kColumnNull;
  std::string value;
  CorvantSpace::Mapper* createMapper() override;
};

class OneValueMapper : public CorvantSpace::subDBMapper {
 public:
  OneValueMapper() { m_tableName = "t"; }
  int daoToRecord(TableRecord& record, CorvantSpace::DAO* dao) override {
    const auto* one = static_cast<OneValue*>(dao);
    record.tableName = m_tableName;
    record.columnCount = 1;
    record.columnNames[0] = "n";
    record.columnTypes[0] = one->type;
    record.columnValues[0] = one->value;
    return 0;
  }
  CorvantSpace::DAO* recordToDAO(TableRecord&) override { return new OneValue; }
};

CorvantSpace::Mapper* OneValue::createMapper() { return new OneValueMapper; }

struct Case {
  const char* declared;  // the column's declared type in the other program's table
  int type;              // the type code written
  const char* value;     // the text written
  const char* refusal;   // a piece of the message, or null when the save is sound
};

TEST(CheckedSave, AValueTheColumnDoesNotKeepIsRefused) {
  const Case cases[] = {
      {"REAL", CorvantSpace::kColumnReal, "180.5", nullptr},
      {"INTEGER", CorvantSpace::kColumnInteger, "1.0", nullptr},
      {"INTEGER", CorvantSpace::kColumnReal, "", nullptr},
      {"TEXT", CorvantSpace::kColumnText, "abc", nullptr},
      {"TEXT", CorvantSpace::kColumnInteger, "804", nullptr},
      {"REAL", CorvantSpace::kColumnInteger, "9007199254740992", nullptr},
      {"REAL", CorvantSpace::kColumnInteger, "4611686018427387905",
       "column n holds '4611686018427387904' instead of the '4611686018427387905' written"},
      {"TEXT", CorvantSpace::kColumnReal, "0.12345678901234566",
       "column n holds '0.123456789012346' instead of the '0.12345678901234566' written"},
      {"INTEGER", CorvantSpace::kColumnText, "007", "column n holds '7' instead of the '007' written"},
      {"TEXT", CorvantSpace::kColumnReal, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.declared) + " <- " + c.value);
    TempDir dir;
    const std::string path = dir.file("other.db");
    {
      SqliteClient other(path);
      ASSERT_EQ(other.exec(std::string("CREATE TABLE t (id INTEGER PRIMARY KEY, n ") + c.declared +
                           "); INSERT INTO t VALUES (1, 'before')"),
                "");
    }
    CorvantSpace::InstanceDataManager& idm = *CorvantSpace::InstanceDataManager::instance();
    ASSERT_TRUE(idm.open(path).ok());
    OneValue one;
    one.id = 1;
    one.type = c.type;
    one.value = c.value;
    const CorvantSpace::ResultMsg saved = one.save(0);
    const CorvantSpace::ResultMsg closed = idm.close();
    EXPECT_TRUE(closed.ok()) << closed.msg;
    SqliteClient other(path, SqliteClient::Open::kExisting);
    if (!c.refusal) {
      EXPECT_TRUE(saved.ok()) << saved.msg;
      continue;
    }
    EXPECT_EQ(saved.code, CorvantSpace::ResultCode::kError);
    EXPECT_NE(saved.msg.find(c.refusal), std::string::npos) << saved.msg;
    EXPECT_EQ(other.scalar("SELECT n FROM t WHERE id = 1"), "before");
  }
}

}  // namespace
