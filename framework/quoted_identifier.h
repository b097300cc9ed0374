// SQL identifiers in double quotes, for the SQL texts of every store.
//
// Internal to the persistence framework and its stores.
#ifndef CORVANT_FRAMEWORK_QUOTED_IDENTIFIER_H
#define CORVANT_FRAMEWORK_QUOTED_IDENTIFIER_H

#include <string>
#include <string_view>

namespace CorvantSpace {
namespace internal {

// Appends `name` to `sql` in double quotes, inner quotes doubled: whatever
// the name holds, it stays one identifier, and letter case is kept. (A name
// with a NUL byte cannot be an identifier; the store's parser refuses it.)
void appendQuotedIdentifier(std::string& sql, std::string_view name);

// `name` as appendQuotedIdentifier writes it.
std::string quotedIdentifier(std::string_view name);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_QUOTED_IDENTIFIER_H
