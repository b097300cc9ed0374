#include "framework/postgres/postgres_target.h"

#include <algorithm>

#include "common/ascii.h"
#include "framework/target_text.h"

namespace CorvantSpace {
namespace internal {

namespace {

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

bool isSecretName(std::string_view name) {
  std::string decoded = percentDecoded(name);
  // libpq takes neither spaces around a name nor capitals, but refuses
  // such a name in a message that may show the value: masked all the same.
  const std::size_t first = decoded.find_first_not_of(" \t\r\n");
  const std::size_t last = decoded.find_last_not_of(" \t\r\n");
  decoded = first == std::string::npos ? std::string() : decoded.substr(first, last - first + 1);
  for (char& c : decoded) c = asciiToLower(c);
  return decoded == "password" || decoded == "sslpassword";
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The keywords of libpq's connection strings (PQconndefaults of libpq 15,
// and those of later versions).
constexpr std::string_view kKeywords[] = {
    "host", "hostaddr", "port", "dbname", "user", "password", "passfile", "channel_binding", "connect_timeout",
    "client_encoding", "options", "application_name", "fallback_application_name", "keepalives",
    "keepalives_idle", "keepalives_interval", "keepalives_count", "tcp_user_timeout", "replication",
    "gssencmode", "sslmode", "requiressl", "sslcompression", "sslcert", "sslkey", "sslpassword", "sslcertmode",
    "sslrootcert", "sslcrl", "sslcrldir", "sslsni", "requirepeer", "require_auth", "ssl_min_protocol_version",
    "ssl_max_protocol_version", "krbsrvname", "gsslib", "gssdelegation", "service", "target_session_attrs",
    "load_balance_hosts", "sslnegotiation"};

bool isKeyword(std::string_view word) {
  for (std::string_view keyword : kKeywords) {
    if (word.size() == keyword.size() && asciiEqualIgnoringCase(word, keyword)) return true;
  }
  return false;
}

std::size_t schemeLength(std::string_view target) {
  for (std::string_view scheme : {std::string_view("postgresql://"), std::string_view("postgres://")}) {
    if (target.size() >= scheme.size() &&
        asciiEqualIgnoringCase(target.substr(0, scheme.size()), scheme)) {
      return scheme.size();
    }
  }
  return 0;
}

// Calls copy(text) and secret(text) for the pieces of the key/value string
// `target`, as libpq reads it: keyword, '=', value (quoted with ' and
// backslash escapes, or up to the next space); a value that does not end
// (an open quote), or a secret keyword without its '=', is a secret to the
// end of the text.
template <class Copy, class Secret>
void splitKeyValueSecrets(std::string_view target, Copy copy, Secret secret) {
  std::size_t at = 0;
  std::size_t done = 0;
  while (at < target.size()) {
    while (at < target.size() && isSpace(target[at])) ++at;
    const std::size_t wordStart = at;
    while (at < target.size() && target[at] != '=' && !isSpace(target[at])) ++at;
    const bool secretWord = isSecretName(target.substr(wordStart, at - wordStart));
    while (at < target.size() && isSpace(target[at])) ++at;
    if (at >= target.size() || target[at] != '=') {
      if (secretWord) {
        copy(target.substr(done, at - done));
        secret(target.substr(at));
        return;
      }
      continue;
    }
    ++at;
    while (at < target.size() && isSpace(target[at])) ++at;
    const std::size_t valueStart = at;
    bool ended = true;
    if (at < target.size() && target[at] == '\'') {
      ++at;
      ended = false;
      while (at < target.size()) {
        if (target[at] == '\\' && at + 1 < target.size()) {
          at += 2;
        } else if (target[at] == '\'') {
          ++at;
          ended = true;
          break;
        } else {
          ++at;
        }
      }
    } else {
      while (at < target.size() && !isSpace(target[at])) at += target[at] == '\\' && at + 1 < target.size() ? 2 : 1;
    }
    if (secretWord) {
      copy(target.substr(done, valueStart - done));
      if (!ended) {
        secret(target.substr(valueStart));
        return;
      }
      secret(target.substr(valueStart, at - valueStart));
      done = at;
    }
  }
  copy(target.substr(done));
}

// A value of a key/value string as libpq reads it: quotes taken off,
// backslash escapes undone.
std::string unescapedValue(std::string_view value) {
  std::string out;
  const bool quoted = !value.empty() && value.front() == '\'';
  std::size_t i = quoted ? 1 : 0;
  std::size_t end = quoted && value.size() >= 2 && value.back() == '\'' ? value.size() - 1 : value.size();
  for (; i < end; ++i) {
    if (value[i] == '\\' && i + 1 < end) ++i;
    out += value[i];
  }
  return out;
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

// Where the part before the host of the URI `target` ends (its last '@')
// when libpq cannot read it as user and password, or npos: a '/' before
// an '@' that has a ':' before it ("user:pass/word@host"), or a second '@'
// before the host's end ("user:p@ss@host"), the marks of a password whose
// '/' or '@' was not percent-encoded.
std::size_t unreadableUserPartEnd(std::string_view target) {
  const std::size_t authority = schemeLength(target);
  const std::size_t query = target.find('?', authority);
  const std::string_view head = target.substr(0, query);
  const std::size_t lastAt = head.rfind('@');
  if (lastAt == std::string_view::npos || lastAt < authority) return std::string_view::npos;
  const std::size_t stop = head.find_first_of("@/", authority);
  if (stop == lastAt) return std::string_view::npos;  // one '@', before any '/': readable
  const std::size_t colon = head.find(':', authority);
  if (target[stop] == '@') {
    // A second '@' within the host part, before the next '/'.
    const std::size_t slash = head.find('/', stop);
    const std::size_t next = head.find('@', stop + 1);
    if (next != std::string_view::npos && (slash == std::string_view::npos || next < slash)) {
      const std::size_t end = head.find_last_of('@', slash == std::string_view::npos ? head.size() : slash);
      return end;
    }
    return std::string_view::npos;
  }
  // A '/' first: an '@' after it, with a ':' before the '/'.
  if (colon != std::string_view::npos && colon < stop) return lastAt;
  return std::string_view::npos;
}

// Calls secret(text) for each password of the URI `target`, in order, and
// copy(text) for the text around them: together, the whole of `target`.
template <class Copy, class Secret>
void splitSecrets(std::string_view target, Copy copy, Secret secret) {
  const std::size_t authority = schemeLength(target);
  std::size_t done = 0;
  std::size_t hostStart = authority;
  const std::size_t userEnd = unreadableUserPartEnd(target);
  if (userEnd != std::string_view::npos) {
    // Cannot be read as user and password: all of it is masked.
    copy(target.substr(0, authority));
    secret(target.substr(authority, userEnd - authority));
    done = userEnd;
    hostStart = userEnd + 1;
  } else if (const std::size_t stop = target.find_first_of("@/", authority);
             stop != std::string_view::npos && target[stop] == '@') {
    // The user part ends at the first '@' before any '/', as libpq reads
    // it; its password begins after the first ':'.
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
    if (equals != std::string_view::npos && isSecretName(parameter.substr(0, equals))) {
      copy(target.substr(done, from + equals + 1 - done));
      secret(parameter.substr(equals + 1));
      done = end;
    }
    from = end + 1;
  }
  copy(target.substr(done));
}

}  // namespace

bool isPostgresUri(std::string_view target) { return schemeLength(target) != 0; }

bool isKeyValueConnection(std::string_view target) {
  std::size_t at = 0;
  while (at < target.size() && isSpace(target[at])) ++at;
  const std::size_t start = at;
  while (at < target.size() && (target[at] == '_' || (asciiToLower(target[at]) >= 'a' && asciiToLower(target[at]) <= 'z'))) {
    ++at;
  }
  if (at == start || !isKeyword(target.substr(start, at - start))) return false;
  while (at < target.size() && isSpace(target[at])) ++at;
  return at < target.size() && target[at] == '=';
}

bool hasUnreadableUserPart(std::string_view target) {
  return isPostgresUri(target) && unreadableUserPartEnd(target) != std::string_view::npos;
}

bool isPostgresTarget(std::string_view target) { return isPostgresUri(target) || isKeyValueConnection(target); }

std::string unclearTargetReason(std::string_view target) {
  if (isPostgresTarget(target)) return std::string();
  std::size_t first = 0;
  while (first < target.size() && isSpace(target[first])) ++first;
  std::size_t last = target.size();
  while (last > first && isSpace(target[last - 1])) --last;
  if ((first > 0 || last < target.size()) && isPostgresUri(target.substr(first, last - first))) {
    return "it is a connection URI with spaces around it; give it without them";
  }
  const bool hasSpace = std::find_if(target.begin(), target.end(), isSpace) != target.end();
  if (target.find('=') != std::string_view::npos && hasSpace && target.find_first_of("/\\") == std::string_view::npos) {
    return "it looks like a connection string, but it does not begin with a keyword of one (host=, dbname=, "
           "user=, ...); a file whose name has '=' and spaces is given with its folder (./NAME)";
  }
  return std::string();
}

std::string libpqConnectionText(std::string_view target) {
  std::string text(target);
  const std::size_t scheme = schemeLength(target);
  for (std::size_t i = 0; i < scheme; ++i) text[i] = asciiToLower(text[i]);
  return text;
}

// The URI within `target`, a URI with spaces around it; empty otherwise.
std::string_view spacedUri(std::string_view target) {
  if (isPostgresTarget(target)) return std::string_view();
  std::size_t first = 0;
  while (first < target.size() && isSpace(target[first])) ++first;
  std::size_t last = target.size();
  while (last > first && isSpace(target[last - 1])) --last;
  const std::string_view inner = target.substr(first, last - first);
  return isPostgresUri(inner) ? inner : std::string_view();
}

// A text refused as a file name for its '=' and spaces: its passwords are
// masked as in a key/value string.
bool readsAsKeyValue(std::string_view target) {
  return isKeyValueConnection(target) || (!isPostgresUri(target) && !unclearTargetReason(target).empty());
}

std::string maskedPostgresTarget(std::string_view target) {
  std::string out;
  out.reserve(target.size());
  if (const std::string_view inner = spacedUri(target); !inner.empty()) {
    const std::size_t before = static_cast<std::size_t>(inner.data() - target.data());
    return std::string(target.substr(0, before)) + maskedPostgresTarget(inner) +
           std::string(target.substr(before + inner.size()));
  }
  if (readsAsKeyValue(target) && !isPostgresUri(target)) {
    splitKeyValueSecrets(
        target, [&](std::string_view text) { out.append(text); },
        [&](std::string_view) { out.append(kSecretMask); });
    return out;
  }
  if (!isPostgresUri(target)) return std::string(target);
  // An '@' among the parameters is one of their values when a '/' comes
  // before it. A masked password may have held that '/': the '@' is then
  // written as %40 (the same value to libpq), lest it make a user part.
  const std::size_t authority = schemeLength(target);
  const std::size_t userEnd = unreadableUserPartEnd(target);
  const std::size_t stop = userEnd != std::string_view::npos ? userEnd : target.find_first_of("@/", authority);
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
      [&](std::string_view) { out.append(kSecretMask); });
  return out;
}

std::vector<std::string> postgresTargetSecrets(std::string_view target) {
  std::vector<std::string> secrets;
  auto add = [&](std::string_view secret, std::string decoded) {
    if (secret.empty()) return;
    secrets.emplace_back(secret);
    if (decoded != secret && !decoded.empty()) secrets.push_back(std::move(decoded));
  };
  if (const std::string_view inner = spacedUri(target); !inner.empty()) return postgresTargetSecrets(inner);
  if (readsAsKeyValue(target) && !isPostgresUri(target)) {
    splitKeyValueSecrets(
        target, [](std::string_view) {}, [&](std::string_view secret) { add(secret, unescapedValue(secret)); });
    return secrets;
  }
  if (!isPostgresUri(target)) return secrets;
  splitSecrets(
      target, [](std::string_view) {}, [&](std::string_view secret) { add(secret, percentDecoded(secret)); });
  return secrets;
}

}  // namespace internal
}  // namespace CorvantSpace
