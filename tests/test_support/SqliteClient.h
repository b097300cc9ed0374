// SqliteClient: a second client of a SQLite file on the plain SQLite C
// interface, to look at and change what the store wrote from outside it.
#ifndef CORVANT_TESTS_TEST_SUPPORT_SQLITECLIENT_H
#define CORVANT_TESTS_TEST_SUPPORT_SQLITECLIENT_H

#include <string>

struct sqlite3;

namespace CorvantSpace {
namespace testing {

class SqliteClient {
 public:
  enum class Open {
    kCreate,    // read and write; the file is created when missing
    kExisting,  // read and write; a missing file is not opened
    kReadOnly,  // read only; a missing file is not opened
  };

  // Opens the file at `path` as `mode` says; opened() tells whether it is.
  explicit SqliteClient(const std::string& path, Open mode = Open::kCreate);
  ~SqliteClient();
  SqliteClient(const SqliteClient&) = delete;
  SqliteClient& operator=(const SqliteClient&) = delete;

  bool opened() const;
  // Runs `sql` (one or more statements); "" on success, else SQLite's message.
  std::string exec(const std::string& sql);
  // The first column of the first row as text ("" for NULL); "<error: ...>"
  // when the statement fails, "<no row>" when it gives none.
  std::string scalar(const std::string& sql);

 private:
  sqlite3* m_db = nullptr;
  int m_rc = 0;
};

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_TEST_SUPPORT_SQLITECLIENT_H
