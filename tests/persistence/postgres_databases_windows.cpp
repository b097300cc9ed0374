// Fresh databases on the server that tests/windows/with_pg_servers.sh
// started beside Wine.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tests/persistence/postgres_databases.h"
#include "tests/test_support/PgClient.h"

namespace CorvantSpace {
namespace testing {

namespace {

std::string variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(name + " is not set: run this under tests/windows/with_pg_servers.sh");
  }
  return value;
}

}  // namespace

bool postgresTestServerAvailable() {
  const char* server = std::getenv("CORVANT_TEST_PG_SERVER");
  return server != nullptr && *server != '\0';
}

PostgresUri newPostgresTestDatabase(const std::string& prefix) {
  const std::string server = variable("CORVANT_TEST_PG_SERVER");
  const auto of = [&server](const char* name) { return variable("CORVANT_TEST_PG_" + server + "_" + name); };
  const int port = std::stoi(of("PORT"));

  static std::atomic<unsigned> counter{0};
  const std::string database = prefix + "_" + std::to_string(GetCurrentProcessId()) + "_" +
                               std::to_string(counter.fetch_add(1));
  PostgresUri admin;
  admin.hosts = {{"127.0.0.1", port}};
  admin.user = "corvant_admin";
  admin.password = of("ADMIN_PASSWORD");
  admin.database = "postgres";
  admin.with("sslmode", "require");
  PgClient client(admin.text());
  std::string error = client.connectError();
  if (error.empty()) error = client.exec("DROP DATABASE IF EXISTS \"" + database + "\"");
  if (error.empty()) error = client.exec("CREATE DATABASE \"" + database + "\" OWNER corvant");
  if (!error.empty()) throw std::runtime_error("cannot make database " + database + ": " + error);

  PostgresUri uri;
  uri.hosts = {{"127.0.0.1", port}};
  uri.user = "corvant";
  uri.password = of("PASSWORD");
  uri.database = database;
  if (server == "TLS") uri.with("sslmode", "verify-full").with("sslrootcert", of("CA"));
  return uri;
}

}  // namespace testing
}  // namespace CorvantSpace
