/*
 * Masks the given secrets in a text, in place, one secret after another.
 */
#include "framework/target_text.h"

namespace CorvantSpace {
namespace internal {

void scrubSecrets(std::string& text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    // Resuming behind the mask keeps a secret such as "*" from matching it forever.
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kSecretMask.size())) {
      text.replace(at, secret.size(), kSecretMask);
    }
  }
}

}  // namespace internal
}  // namespace CorvantSpace
