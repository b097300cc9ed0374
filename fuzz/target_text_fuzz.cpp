// The masking of passwords in a connection URI (framework/postgres/postgres_target.cpp,
// compiled in) against libpq's own reading of the URI (PQconninfoParse):
// for every URI that libpq takes, the masked one must read as the same
// connection, each password (password, sslpassword) that was set now
// "***", and the secrets found must include each password as libpq reads
// it, so that a message that echoes it is scrubbed.
#include <libpq-fe.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "framework/postgres/postgres_target.h"
#include "framework/target_text.h"
#include "fuzz/fuzz_check.h"

namespace {

using CorvantSpace::testing::escaped;

// libpq's options of `uri` that it sets; false when it refuses the URI.
bool libpqOptions(const std::string& uri, std::map<std::string, std::string>& options) {
  char* message = nullptr;
  PQconninfoOption* parsed = PQconninfoParse(uri.c_str(), &message);
  PQfreemem(message);
  if (!parsed) return false;
  for (PQconninfoOption* option = parsed; option->keyword; ++option) {
    if (option->val) options[option->keyword] = option->val;
  }
  PQconninfoFree(parsed);
  return true;
}

bool isSecret(const std::string& keyword) { return keyword == "password" || keyword == "sslpassword"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string tail(reinterpret_cast<const char*>(data), size);
  if (tail.find('\0') != std::string::npos) return 0;  // a C string ends there for libpq
  const std::string uri = "postgresql://" + tail;
  std::map<std::string, std::string> original;
  if (!libpqOptions(uri, original)) return 0;

  const std::string masked = CorvantSpace::internal::maskedPostgresTarget(uri);
  if (CorvantSpace::internal::hasUnreadableUserPart(uri)) {
    // Refused before libpq reads it (a password with an unencoded '/' or
    // '@'), so no message of libpq's can quote it: the whole user part is
    // masked.
    const std::string scheme = "postgresql://";
    FUZZ_CHECK(masked.compare(0, scheme.size() + 4, scheme + "***@") == 0,
               "\"" + escaped(uri) + "\" with an unreadable user part masked as \"" + escaped(masked) + "\"");
    return 0;
  }
  std::map<std::string, std::string> seen;
  FUZZ_CHECK(libpqOptions(masked, seen), "libpq refuses the masked URI \"" + escaped(masked) + "\" of \"" +
                                             escaped(uri) + "\"");
  FUZZ_CHECK(seen.size() == original.size(), "\"" + escaped(uri) + "\" masked as \"" + escaped(masked) +
                                                 "\" sets other options");
  const auto secrets = CorvantSpace::internal::postgresTargetSecrets(uri);
  for (const auto& [keyword, value] : original) {
    const auto found = seen.find(keyword);
    FUZZ_CHECK(found != seen.end(), "\"" + escaped(masked) + "\" lost " + keyword);
    if (!isSecret(keyword)) {
      FUZZ_CHECK(found->second == value, "\"" + escaped(uri) + "\" masked as \"" + escaped(masked) + "\" changes " +
                                             keyword + " from \"" + escaped(value) + "\" to \"" +
                                             escaped(found->second) + "\"");
    } else if (!value.empty()) {
      FUZZ_CHECK(found->second == "***", "\"" + escaped(uri) + "\" masked as \"" + escaped(masked) + "\" keeps " +
                                             keyword + " \"" + escaped(found->second) + "\"");
      // A message that quotes the password; the mask and the quotes may
      // themselves spell a password made of their characters.
      const std::string quoted = "<" + value + ">";
      std::string message = quoted;
      CorvantSpace::internal::scrubSecrets(message, secrets);
      FUZZ_CHECK(value.find_first_not_of("*<>") == std::string::npos ||
                     (message != quoted && message.find(value) == std::string::npos),
                 "the " + keyword + " of \"" + escaped(uri) + "\" survives scrubbing: \"" + escaped(message) + "\"");
    }
  }
  return 0;
}
