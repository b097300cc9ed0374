// Fresh databases on a PostgreSQL test server, for the contract tests.
//
// postgres_databases_posix.cpp makes them on the test program's own
// throwaway server (PostgresServer::shared()); postgres_databases_windows.cpp
// on a server that a script started on the machine beside Wine
// (tests/windows/with_pg_servers.sh), named by CORVANT_TEST_PG_SERVER
// ("PLAIN" or "TLS") and described by its CORVANT_TEST_PG_<SERVER>_*
// variables; over TLS the URI has sslmode=verify-full and the server's
// certificate.
#ifndef CORVANT_TESTS_PERSISTENCE_POSTGRES_DATABASES_H
#define CORVANT_TESTS_PERSISTENCE_POSTGRES_DATABASES_H

#include <string>

#include "tests/test_support/PostgresUri.h"

namespace CorvantSpace {
namespace testing {

// Whether this test program has a server to make databases on: always on
// POSIX (it starts its own); on Windows when CORVANT_TEST_PG_SERVER is set.
bool postgresTestServerAvailable();

// A new, empty database ("<prefix>_..."), owned by the tests' login role,
// as the URI of that role (with its password). Throws std::runtime_error
// when it cannot be made.
PostgresUri newPostgresTestDatabase(const std::string& prefix);

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_PERSISTENCE_POSTGRES_DATABASES_H
