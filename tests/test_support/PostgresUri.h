// PostgresUri: builds libpq connection URIs for tests and benchmarks.
#ifndef CORVANT_TESTS_TEST_SUPPORT_POSTGRESURI_H
#define CORVANT_TESTS_TEST_SUPPORT_POSTGRESURI_H

#include <string>
#include <utility>
#include <vector>

namespace CorvantSpace {
namespace testing {

// The parts of a postgresql:// URI. text() writes
//   postgresql://USER:PASSWORD@HOST:PORT,HOST:PORT/DATABASE?KEY=VALUE&...
// with user, password, database and parameter values percent-encoded, and
// leaves out what is empty (no "user:password@" without a user, no ":PASSWORD"
// without a password, no "?" without parameters).
struct PostgresUri {
  struct Host {
    std::string name;
    int port = 0;  // 0: no ":PORT"
  };
  std::vector<Host> hosts;
  std::string user;
  std::string password;
  std::string database;
  std::vector<std::pair<std::string, std::string>> parameters;

  // Adds a parameter (sslmode, target_session_attrs, options, ...).
  PostgresUri& with(const std::string& key, const std::string& value);
  // The same URI without its password.
  PostgresUri withoutPassword() const;
  std::string text() const;
};

// Percent-encodes every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~).
std::string percentEncode(const std::string& text);

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_TEST_SUPPORT_POSTGRESURI_H
