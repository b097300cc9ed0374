#include "framework/target_text.h"

#include "common/ascii.h"

namespace CorvantSpace {
namespace internal {

namespace {

constexpr std::string_view kMask = "***";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = asciiToLower(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// A part of a URI percent-decoded, as libpq reads it; an undecodable
// escape is kept as it stands (libpq then refuses the URI anyway).
std::string percentDecoded(std::string_view name) {
  std::string decoded;
  decoded.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size()) {
      const int high = hexValue(name[i + 1]);
      const int low = hexValue(name[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    decoded += name[i];
  }
  return decoded;
}

bool isSecretParameter(std::string_view name) {
  const std::string decoded = percentDecoded(name);
  return decoded == "password" || decoded == "sslpassword";
}

// Where the parameters of a URI begin (its '?'), or npos: after the host
// list that starts at `hostStart` and the database name, as libpq reads
// them; a host in brackets (an IPv6 address) may hold any character but ']'.
std::size_t queryStart(std::string_view target, std::size_t hostStart) {
  std::size_t at = hostStart;
  for (;;) {
    if (at < target.size() && target[at] == '[') {
      const std::size_t close = target.find(']', at + 1);
      if (close == std::string_view::npos) return std::string_view::npos;  // libpq refuses it
      at = close + 1;
    } else {
      while (at < target.size() && std::string_view(":/?,").find(target[at]) == std::string_view::npos) ++at;
    }
    if (at < target.size() && target[at] == ':') {
      while (at < target.size() && std::string_view("/?,").find(target[at]) == std::string_view::npos) ++at;
    }
    if (at < target.size() && target[at] == ',') {
      ++at;
      continue;
    }
    break;
  }
  if (at < target.size() && target[at] == '/') at = target.find('?', at);
  return at < target.size() && target[at] == '?' ? at : std::string_view::npos;
}

// Calls secret(text) for each password of the URI `target`, in order, and
// copy(text) for the text around them: together, the whole of `target`.
template <class Copy, class Secret>
void splitSecrets(std::string_view target, Copy copy, Secret secret) {
  const std::size_t authority = target.find("://") + 3;
  std::size_t done = 0;
  // The user part ends at the first '@' before any '/', as libpq reads it;
  // its password begins after the first ':'.
  std::size_t hostStart = authority;
  const std::size_t stop = target.find_first_of("@/", authority);
  if (stop != std::string_view::npos && target[stop] == '@') {
    const std::size_t colon = target.find(':', authority);
    if (colon < stop && colon + 1 < stop) {
      copy(target.substr(done, colon + 1 - done));
      secret(target.substr(colon + 1, stop - colon - 1));
      done = stop;
    }
    hostStart = stop + 1;
  }
  const std::size_t query = queryStart(target, hostStart);
  if (query == std::string_view::npos) {
    copy(target.substr(done));
    return;
  }
  std::size_t from = query + 1;
  while (from < target.size()) {
    std::size_t end = target.find('&', from);
    if (end == std::string_view::npos) end = target.size();
    const std::string_view parameter = target.substr(from, end - from);
    const std::size_t equals = parameter.find('=');
    if (equals != std::string_view::npos && isSecretParameter(parameter.substr(0, equals))) {
      copy(target.substr(done, from + equals + 1 - done));
      secret(parameter.substr(equals + 1));
      done = end;
    }
    from = end + 1;
  }
  copy(target.substr(done));
}

}  // namespace

bool isPostgresUri(std::string_view target) {
  return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

std::string maskedTarget(std::string_view target) {
  if (!isPostgresUri(target)) return std::string(target);
  std::string out;
  out.reserve(target.size());
  // An '@' among the parameters is one of their values when a '/' comes
  // before it. A masked password may have held that '/': the '@' is then
  // written as %40 (the same value to libpq), lest it make a user part.
  const std::size_t authority = target.find("://") + 3;
  const std::size_t stop = target.find_first_of("@/", authority);
  const std::size_t query =
      queryStart(target, stop != std::string_view::npos && target[stop] == '@' ? stop + 1 : authority);
  splitSecrets(
      target,
      [&](std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
          const std::size_t at = static_cast<std::size_t>(text.data() - target.data()) + i;
          if (text[i] == '@' && query != std::string_view::npos && at > query) {
            out += "%40";
          } else {
            out += text[i];
          }
        }
      },
      [&](std::string_view) { out.append(kMask); });
  return out;
}

std::vector<std::string> targetSecrets(std::string_view target) {
  std::vector<std::string> secrets;
  if (!isPostgresUri(target)) return secrets;
  splitSecrets(
      target, [](std::string_view) {},
      [&](std::string_view secret) {
        if (secret.empty()) return;
        secrets.emplace_back(secret);
        std::string decoded = percentDecoded(secret);
        if (decoded != secret) secrets.push_back(std::move(decoded));
      });
  return secrets;
}

void scrubSecrets(std::string& text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kMask.size())) {
      text.replace(at, secret.size(), kMask);
    }
  }
}

}  // namespace internal
}  // namespace CorvantSpace
