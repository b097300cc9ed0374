// StoreTarget: one store as the persistence contract tests see it: a way to
// make a fresh database for InstanceDataManager::open, and an independent
// client of that database (the store's own C interface, not the framework)
// that looks at and changes what the framework wrote.
//
// The contract tests run once per entry of storeKinds(); a new store joins
// them with one line there and a StoreTarget of its own.
#ifndef CORVANT_TESTS_PERSISTENCE_STORETARGET_H
#define CORVANT_TESTS_PERSISTENCE_STORETARGET_H

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace CorvantSpace {
namespace testing {

class StoreTarget {
 public:
  virtual ~StoreTarget() = default;

  // Makes a new, empty database and answers the text that
  // InstanceDataManager::open takes for it. Later calls of the members
  // below work on this database.
  virtual std::string freshDatabase() = 0;
  // The text path() shows for the open database (a URI's password masked).
  virtual std::string shownTarget() const = 0;

  // The independent client. exec: "" on success, else the store's message.
  // scalar: the first column of the first row as text, "<error: ...>" or
  // "<no row>". SQL in the contract tests quotes every identifier and uses
  // only what both dialects share; the members below give the rest.
  virtual std::string exec(const std::string& sql) = 0;
  virtual std::string scalar(const std::string& sql) = 0;

  // Declared types as columnType() shows them: what the store makes for
  // type codes 1 and 3, and what a client would write by hand.
  virtual std::string integerType() const = 0;
  virtual std::string realType() const = 0;
  // Types a hand-made table may give columns that hold texts.
  virtual std::vector<std::string> textTypes() const = 0;
  // A column type for bytes, a literal of bytes given in hex, and SQL for
  // the hex text (upper case) of a bytes expression.
  virtual std::string bytesType() const = 0;
  virtual std::string bytesLiteral(const std::string& hex) const = 0;
  virtual std::string hexOf(const std::string& expression) const = 0;

  // What the store's catalogue says of `table`: its number of columns, the
  // declared type of `column` ("<none>" when there is no such column) and
  // the columns of its primary key (comma-separated).
  virtual int columnCount(const std::string& table) = 0;
  virtual std::string columnType(const std::string& table, const std::string& column) = 0;
  virtual std::string primaryKey(const std::string& table) = 0;
  // "ok" when the store finds its database sound (SQLite's integrity_check;
  // on a server, the whole table read by the client), else what is wrong.
  virtual std::string integrity() = 0;
};

// A store of the contract tests: its name (used in test names) and how to
// make its target.
struct StoreKind {
  std::string name;
  std::function<std::unique_ptr<StoreTarget>()> make;
};
inline void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

// The stores that every contract test runs on.
std::vector<StoreKind> storeKinds();
std::unique_ptr<StoreTarget> makeSqliteTarget();
std::unique_ptr<StoreTarget> makePostgresTarget();

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_PERSISTENCE_STORETARGET_H
