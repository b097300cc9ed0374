// The PostgreSQL store's targets: the texts given to
// InstanceDataManager::open that are a PostgreSQL connection URI or libpq
// key/value string, recognised, masked for users and made ready for libpq.
//
// Compiled into the persistence library, which recognises a target before
// it loads the store's module (target_kinds.cpp), and into the module.
#ifndef CORVANT_FRAMEWORK_POSTGRES_POSTGRES_TARGET_H
#define CORVANT_FRAMEWORK_POSTGRES_POSTGRES_TARGET_H

#include <string>
#include <string_view>
#include <vector>

namespace CorvantSpace {
namespace internal {

// Whether `target` is a PostgreSQL connection URI: "postgresql://" or
// "postgres://" at its very start, in any case of letters.
bool isPostgresUri(std::string_view target);
// Whether `target` is a libpq key/value connection string: a keyword of
// libpq (in any case of letters) and '=' at its start, spaces allowed
// around them ("host=db dbname=ship user=designer").
bool isKeyValueConnection(std::string_view target);
// A URI or a key/value string: a target of the PostgreSQL store.
bool isPostgresTarget(std::string_view target);
// Why `target`, which no store claims and so would be taken for a file
// path, is most likely a PostgreSQL target gone wrong; "" when it may well
// be a path. Refused: a URI or a key/value string with
// spaces around it (nothing is trimmed silently), and a text with '=' and
// spaces but no path separator.
std::string unclearTargetReason(std::string_view target);
// Whether `target` is a URI whose part before the host cannot be read as
// user and password (a '/' or a second '@' in the password, not
// percent-encoded): libpq would read part of the password as host, port or
// database, and show it in its messages.
bool hasUnreadableUserPart(std::string_view target);
// A server target as libpq takes it: the scheme of a URI in lower case
// (libpq knows no other); anything else as it stands.
std::string libpqConnectionText(std::string_view target);

// The text of `target` as users may see it (in messages, in path(), in the
// tool's output): a PostgreSQL target, or a text that unclearTargetReason
// refuses, with every password replaced by kSecretMask:
// in a URI the one after "user:" before the '@' of the host part (the
// whole part before the host when it cannot be read as user and password:
// a '/' or a second '@' in it), and the values of the parameters password
// and sslpassword (their names percent-decoded as libpq decodes them, in
// any case and with spaces around); in a key/value string the values of
// those keywords, quoted or not (the rest of the text when a value cannot
// be read to its end). Any other text, file paths included, is returned
// as it stands.
std::string maskedPostgresTarget(std::string_view target);

// The passwords written in `target`, as maskedPostgresTarget finds them,
// each as written and percent-decoded (or unescaped); none for a text that
// it shows as it stands.
std::vector<std::string> postgresTargetSecrets(std::string_view target);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_POSTGRES_POSTGRES_TARGET_H
