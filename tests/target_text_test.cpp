// The texts of a database target: which texts are URIs, and the masking of
// their passwords, checked against libpq's own reading of each URI
// (PQconninfoParse): the masked URI must read as the same connection with
// every password "***", and neither it nor any scrubbed message may hold a
// password.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <map>
#include <string>

#include "framework/target_text.h"

using CorvantSpace::internal::isPostgresUri;
using CorvantSpace::internal::maskedTarget;
using CorvantSpace::internal::scrubSecrets;
using CorvantSpace::internal::targetSecrets;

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

TEST(TargetText, UrisAreTheTextsLibpqTakesAsUris) {
  EXPECT_TRUE(isPostgresUri("postgresql://h/db"));
  EXPECT_TRUE(isPostgresUri("postgres://"));
  EXPECT_FALSE(isPostgresUri("POSTGRESQL://h/db"));  // libpq takes the prefix in lower case only
  EXPECT_FALSE(isPostgresUri("ship.db"));
  EXPECT_FALSE(isPostgresUri("./postgresql://x"));
  EXPECT_FALSE(isPostgresUri("host=h password=p"));
  EXPECT_FALSE(isPostgresUri(""));
}

TEST(TargetText, FilePathsStayAsTheyAre) {
  for (const char* path : {"ship.db", "/srv/projects/a:b@c/ship.db", "C:\\ships\\ship.db", "password=x", ""}) {
    EXPECT_EQ(maskedTarget(path), path);
    EXPECT_TRUE(targetSecrets(path).empty()) << path;
  }
}

TEST(TargetText, MaskedUriReadsAsTheSameConnectionWithoutItsPasswords) {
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
  for (const std::string uri : uris) {
    SCOPED_TRACE(uri);
    std::string error;
    const auto original = libpqOptions(uri, error);
    ASSERT_TRUE(error.empty()) << error;
    const std::string masked = maskedTarget(uri);
    const auto seen = libpqOptions(masked, error);
    ASSERT_TRUE(error.empty()) << masked << ": " << error;
    for (const auto& [keyword, value] : original) {
      const bool secret = keyword == "password" || keyword == "sslpassword";
      if (secret && !value.empty()) {
        EXPECT_EQ(seen.count(keyword) ? seen.at(keyword) : "<none>", "***") << keyword;
        EXPECT_EQ(masked.find(value), std::string::npos) << keyword;
      } else {
        EXPECT_EQ(seen.count(keyword) ? seen.at(keyword) : "<none>", value) << keyword;
      }
    }
    EXPECT_EQ(seen.size(), original.size());
    // Each password is among the secrets, as libpq reads it.
    for (const char* keyword : {"password", "sslpassword"}) {
      if (!original.count(keyword) || original.at(keyword).empty()) continue;
      std::string message = "failed near '" + original.at(keyword) + "'";
      scrubSecrets(message, targetSecrets(uri));
      EXPECT_EQ(message, "failed near '***'") << keyword;
    }
  }
}

TEST(TargetText, PasswordsThatLibpqRefusesAreMaskedToo) {
  // libpq echoes a bad percent escape of the password in its message.
  const std::string uri = "postgresql://ship:p%zzword@host/db";
  EXPECT_EQ(maskedTarget(uri), "postgresql://ship:***@host/db");
  std::string error;
  libpqOptions(uri, error);
  ASSERT_FALSE(error.empty());
  scrubSecrets(error, targetSecrets(uri));
  EXPECT_EQ(error.find("p%zzword"), std::string::npos) << error;
}

}  // namespace
