// Texts of a database target, the text given to InstanceDataManager::open:
// a SQLite file path or a PostgreSQL connection URI.
//
// Internal to the persistence framework and its stores.
#ifndef CORVANT_FRAMEWORK_TARGET_TEXT_H
#define CORVANT_FRAMEWORK_TARGET_TEXT_H

#include <string>
#include <string_view>
#include <vector>

namespace CorvantSpace {
namespace internal {

// Whether `target` is a PostgreSQL connection URI: "postgresql://" or
// "postgres://" at its start, in lower case, as libpq takes it.
bool isPostgresUri(std::string_view target);

// The text of `target` as users may see it (in messages, in path(), in the
// tool's output): `target` with every password of a PostgreSQL URI replaced by "***": the
// one after "user:" before the '@' of the host part, and the values of the
// parameters password= and sslpassword= (their names percent-decoded as
// libpq decodes them). Any other text, file paths included, is returned as
// it stands.
std::string maskedTarget(std::string_view target);

// The passwords written in `target`, a PostgreSQL URI, as maskedTarget finds
// them, each as written and percent-decoded; none for anything else.
std::vector<std::string> targetSecrets(std::string_view target);

// Replaces every occurrence of each non-empty secret in `text` by "***", so
// that a message built from what a server or a client library said cannot
// show a password (libpq echoes a malformed URI part, for one).
void scrubSecrets(std::string& text, const std::vector<std::string>& secrets);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_TARGET_TEXT_H
