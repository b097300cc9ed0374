// The PostgreSQL store's targets: which texts are URIs and key/value
// strings, and the masking of their passwords, checked against libpq's own
// reading of each URI (PQconninfoParse): the masked URI must read as the
// same connection with every password "***", and neither it nor any
// scrubbed message may hold a password.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <map>
#include <string>
#include <vector>

#include "framework/postgres/postgres_target.h"
#include "framework/target_text.h"

using CorvantSpace::internal::hasUnreadableUserPart;
using CorvantSpace::internal::isKeyValueConnection;
using CorvantSpace::internal::isPostgresUri;
using CorvantSpace::internal::isPostgresTarget;
using CorvantSpace::internal::libpqConnectionText;
using CorvantSpace::internal::unclearTargetReason;
using CorvantSpace::internal::maskedPostgresTarget;
using CorvantSpace::internal::scrubSecrets;
using CorvantSpace::internal::postgresTargetSecrets;

namespace {

// libpq's options of `uri`, those it sets; empty with `error` when it
// refuses the URI.
std::map<std::string, std::string> libpqOptions(const std::string& uri, std::string& error) {
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &message);
  std::map<std::string, std::string> found;
  if (!options) {
    error = message ? message : "refused";
    PQfreemem(message);
    return found;
  }
  for (PQconninfoOption* option = options; option->keyword; ++option) {
    if (option->val) found[option->keyword] = option->val;
  }
  PQconninfoFree(options);
  return found;
}

TEST(PostgresTarget, ServerTargetsAreUrisInAnyCaseAndKeyValueStrings) {
  struct Case {
    const char* target;
    bool uri;
    bool keyValue;
    bool unclear;  // refused as a file name
  };
  const Case cases[] = {
      {"postgresql://h/db", true, false, false},
      {"postgres://", true, false, false},
      {"POSTGRESQL://h/db", true, false, false},
      {"PostgreSQL://designer@db/ship", true, false, false},
      {"Postgres://h", true, false, false},
      {"host=db port=5432 dbname=ship user=designer password=s3cr3t", false, true, false},
      {"  dbname = ship", false, true, false},
      {"HOST=db", false, true, false},
      {"service=office", false, true, false},
      {" postgresql://designer@db/ship", false, false, true},
      {"postgresql://designer@db/ship ", true, false, false},  // libpq reads the space as part of the name
      {"ship name=4711 copy", false, false, true},
      {"ship.db", false, false, false},
      {"./postgresql://x", false, false, false},
      {"./host=db port=1", false, false, false},
      {"password=x", false, true, false},
      {"a=b", false, false, false},
      {"", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(isPostgresUri(c.target), c.uri);
    EXPECT_EQ(isKeyValueConnection(c.target), c.keyValue);
    EXPECT_EQ(isPostgresTarget(c.target), c.uri || c.keyValue);
    EXPECT_EQ(!unclearTargetReason(c.target).empty(), c.unclear);
  }
  EXPECT_EQ(libpqConnectionText("PostgreSQL://designer@db/ship"), "postgresql://designer@db/ship");
  std::string error;
  EXPECT_EQ(libpqOptions(libpqConnectionText("POSTGRES://u@h/db"), error).at("dbname"), "db") << error;
}

// A target (URI or key/value string) against libpq's reading of it: the
// masked target reads as the same connection with every password "***" and
// shows none, and each password is among the target's secrets, as libpq
// reads it, so that scrubbing a message of them leaves "***".
void expectMaskedAsTheSameConnection(const std::string& text) {
  SCOPED_TRACE(text);
  std::string error;
  const auto original = libpqOptions(text, error);
  ASSERT_TRUE(error.empty()) << error;
  const std::string masked = maskedPostgresTarget(text);
  const auto seen = libpqOptions(masked, error);
  ASSERT_TRUE(error.empty()) << masked << ": " << error;
  for (const auto& [keyword, value] : original) {
    const bool secret = keyword == "password" || keyword == "sslpassword";
    if (secret && !value.empty()) {
      EXPECT_EQ(seen.count(keyword) ? seen.at(keyword) : "<none>", "***") << keyword;
      EXPECT_EQ(masked.find(value), std::string::npos) << keyword;
      std::string message = "failed near '" + value + "'";
      scrubSecrets(message, postgresTargetSecrets(text));
      EXPECT_EQ(message, "failed near '***'") << keyword;
    } else {
      EXPECT_EQ(seen.count(keyword) ? seen.at(keyword) : "<none>", value) << keyword;
    }
  }
  EXPECT_EQ(seen.size(), original.size());
}

// Key/value strings against libpq's reading of them: the masked string is
// the same connection with every password "***", and shows none.
TEST(PostgresTarget, MaskedKeyValueStringReadsAsTheSameConnectionWithoutItsPasswords) {
  const char* strings[] = {
      "host=db port=5432 dbname=ship user=designer password=s3cr3t",
      "host=db password='with spaces and \\' quote' dbname=ship",
      "password = s3cr3t host=db",
      "dbname=ship sslpassword=keypass sslkey=/k.pem password=p\\ q",
      "host=db user=designer",
  };
  for (const char* text : strings) ASSERT_NO_FATAL_FAILURE(expectMaskedAsTheSameConnection(text));
}

// Targets that libpq refuses or misreads: no piece of the password is left
// in the masked text.
TEST(PostgresTarget, MalformedTargetsShowNoPieceOfThePassword) {
  struct Case {
    const char* target;
    const char* masked;
    std::vector<std::string> pieces;  // none of which may show
  };
  const Case cases[] = {
      {"postgresql://designer:sec/retXYZ@host/ship", "postgresql://***@host/ship", {"sec", "retXYZ"}},
      {"postgresql://designer:p@ss@host/ship", "postgresql://***@host/ship", {"p@ss", "ss@"}},
      {"postgresql://designer@host/ship?PASSWORD=s3cr3tA", "postgresql://designer@host/ship?PASSWORD=***", {"s3cr3tA"}},
      {"postgresql://designer@host/ship?password%20=s3cr3tB", "postgresql://designer@host/ship?password%20=***", {"s3cr3tB"}},
      {"postgresql://designer@host/ship?password =s3cr3tC&sslmode=require",
       "postgresql://designer@host/ship?password =***&sslmode=require", {"s3cr3tC"}},
      {"POSTGRESQL://designer:s3cr3tD@host/ship", "POSTGRESQL://designer:***@host/ship", {"s3cr3tD"}},
      {"host=db password='open quote s3cr3tE", "host=db password=***", {"s3cr3tE", "open"}},
      {"host=db PASSWORD=s3cr3tF", "host=db PASSWORD=***", {"s3cr3tF"}},
      {"host=db password", "host=db password***", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string masked = maskedPostgresTarget(c.target);
    EXPECT_EQ(masked, c.masked);
    for (const std::string& piece : c.pieces) {
      EXPECT_EQ(masked.find(piece), std::string::npos) << piece;
      std::string message = "near " + std::string(c.target);
      scrubSecrets(message, postgresTargetSecrets(c.target));
      EXPECT_EQ(message.find(piece), std::string::npos) << message;
    }
  }
  EXPECT_TRUE(hasUnreadableUserPart("postgresql://designer:sec/retXYZ@host/ship"));
  EXPECT_TRUE(hasUnreadableUserPart("postgresql://designer:p@ss@host/ship"));
  EXPECT_FALSE(hasUnreadableUserPart("postgresql://designer:p%40ss@host/ship"));
  EXPECT_FALSE(hasUnreadableUserPart("postgresql://host/ship?options=-c%20x%3D1&application_name=a@b"));
}

TEST(PostgresTarget, FilePathsStayAsTheyAre) {
  for (const char* path : {"ship.db", "/srv/projects/a:b@c/ship.db", "C:\\ships\\ship.db", "a=b", ""}) {
    EXPECT_EQ(maskedPostgresTarget(path), path);
    EXPECT_TRUE(postgresTargetSecrets(path).empty()) << path;
  }
}

TEST(PostgresTarget, MaskedUriReadsAsTheSameConnectionWithoutItsPasswords) {
  const char* uris[] = {
      "postgresql://ship:s3cret@db.example:5433/project",
      "postgres://ship:s3cret@127.0.0.1/project?sslmode=require",
      "postgresql://ship:p%40ss%2Fw%3Ard@host1:5432,host2:5433/db?target_session_attrs=read-write",
      "postgresql://ship@host/db?password=s3cret&sslmode=verify-full",
      "postgresql://host/db?user=ship&pass%77ord=s3cret",
      "postgresql:///db?host=/run/postgresql&password=a%26b&application_name=x",
      "postgresql://ship:s3cret@[::1]:5432/db?options=-csearch_path%3Dproject_7",
      "postgresql://ship:@host/db",
      "postgresql://ship:s3cret@host/db?sslpassword=keypass&sslkey=/k.pem",
      "postgresql://ship:s3cret@host",
      "postgresql://host/db?service=ships",
      "postgresql://",
  };
  for (const char* uri : uris) ASSERT_NO_FATAL_FAILURE(expectMaskedAsTheSameConnection(uri));
}

TEST(PostgresTarget, PasswordsThatLibpqRefusesAreMaskedToo) {
  // libpq echoes a bad percent escape of the password in its message.
  const std::string uri = "postgresql://ship:p%zzword@host/db";
  EXPECT_EQ(maskedPostgresTarget(uri), "postgresql://ship:***@host/db");
  std::string error;
  libpqOptions(uri, error);
  ASSERT_FALSE(error.empty());
  scrubSecrets(error, postgresTargetSecrets(uri));
  EXPECT_EQ(error.find("p%zzword"), std::string::npos) << error;
}

}  // namespace
