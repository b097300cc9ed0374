// What every store's target texts share: how a secret (a password written
// in a target) shows to users, and its removal from messages.
//
// Internal to the persistence framework and its stores.
#ifndef CORVANT_FRAMEWORK_TARGET_TEXT_H
#define CORVANT_FRAMEWORK_TARGET_TEXT_H

#include <string>
#include <string_view>
#include <vector>

namespace CorvantSpace {
namespace internal {

// What a masked secret shows as.
constexpr std::string_view kSecretMask = "***";

// Replaces every occurrence of each non-empty secret in `text` by
// kSecretMask, so that a message built from what a server or a client
// library said cannot show a password (libpq echoes a malformed URI part,
// for one).
void scrubSecrets(std::string& text, const std::vector<std::string>& secrets);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_TARGET_TEXT_H
