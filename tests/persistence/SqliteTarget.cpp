// The SQLite store in the contract tests: a file in a temporary folder, and
// the plain SQLite C interface as the other client.
#include <string>

#include "tests/persistence/StoreTarget.h"
#include "tests/test_support/SqliteClient.h"
#include "tests/test_support/TempDir.h"

namespace CorvantSpace {
namespace testing {
namespace {

class SqliteTarget : public StoreTarget {
 public:
  std::string freshDatabase() override {
    // The counter goes up before use, giving ship-1.db, then ship-2.db, so an earlier database of
    // this target is never reused. Only the name is made here.
    m_path = m_dir.file("ship-" + std::to_string(++m_count) + ".db");
    return m_path;
  }
  std::string shownTarget() const override { return m_path; }

  std::string exec(const std::string& sql) override { return SqliteClient(m_path).exec(sql); }
  std::string scalar(const std::string& sql) override { return SqliteClient(m_path).scalar(sql); }

  std::string integerType() const override { return "INTEGER"; }
  std::string realType() const override { return "REAL"; }
  std::vector<std::string> textTypes() const override { return {"TEXT", "BLOB", "", "NUMERIC"}; }
  std::string bytesType() const override { return "BLOB"; }
  std::string bytesLiteral(const std::string& hex) const override { return "x'" + hex + "'"; }
  std::string hexOf(const std::string& expression) const override { return "hex(" + expression + ")"; }

  int columnCount(const std::string& table) override {
    // A table that does not exist has no rows here, so the answer is 0.
    return std::stoi(scalar("SELECT count(*) FROM pragma_table_info('" + table + "')"));
  }
  std::string columnType(const std::string& table, const std::string& column) override {
    const std::string type =
        scalar("SELECT type FROM pragma_table_info('" + table + "') WHERE name = '" + column + "'");
    return type == "<no row>" ? "<none>" : type;
  }
  std::string primaryKey(const std::string& table) override {
    // pk is 0 outside the key and otherwise the column's place in it, counted from 1, so the inner
    // sort lists a compound key in key order.
    return scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('" + table +
                  "') WHERE pk > 0 ORDER BY pk)");
  }
  // A sound database gives the single row "ok".
  std::string integrity() override { return scalar("PRAGMA integrity_check"); }

 private:
  CorvantSpace::testing::TempDir m_dir;
  std::string m_path;
  int m_count = 0;
};

}  // namespace

std::unique_ptr<StoreTarget> makeSqliteTarget() { return std::make_unique<SqliteTarget>(); }

}  // namespace testing
}  // namespace CorvantSpace
