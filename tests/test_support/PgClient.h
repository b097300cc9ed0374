// PgClient: a second client of a PostgreSQL database on plain libpq, to look
// at and change what the store wrote from outside it.
#ifndef CORVANT_TESTS_TEST_SUPPORT_PGCLIENT_H
#define CORVANT_TESTS_TEST_SUPPORT_PGCLIENT_H

#include <string>

struct pg_conn;

namespace CorvantSpace {
namespace testing {

class PgClient {
 public:
  // Connects with a libpq connection string or URI.
  explicit PgClient(const std::string& conninfo);
  ~PgClient();
  PgClient(const PgClient&) = delete;
  PgClient& operator=(const PgClient&) = delete;

  bool connected() const;
  // libpq's message of the failed connection, "" when connected.
  std::string connectError() const;
  // Runs `sql` (one or more statements); "" on success, else the server's message.
  std::string exec(const std::string& sql);
  // The first column of the first row as text ("" for NULL); "<error: ...>"
  // when the statement fails, "<no row>" when it gives none.
  std::string scalar(const std::string& sql);

 private:
  pg_conn* m_conn = nullptr;
};

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_TEST_SUPPORT_PGCLIENT_H
