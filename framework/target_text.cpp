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

// A parameter name percent-decoded, as libpq reads it; an undecodable
// escape is kept as it stands (libpq then refuses the URI anyway).
std::string decodedName(std::string_view name) {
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
  const std::string decoded = decodedName(name);
  return decoded == "password" || decoded == "sslpassword";
}

}  // namespace

bool isPostgresUri(std::string_view target) {
  return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

std::string maskedTarget(std::string_view target) {
  if (!isPostgresUri(target)) return std::string(target);
  std::string out;
  out.reserve(target.size());
  const std::size_t authority = target.find("://") + 3;
  out.append(target.substr(0, authority));

  // The user part ends at the first '@' before any '/', as libpq reads it;
  // its password begins after the first ':'.
  std::size_t hostStart = authority;
  const std::size_t stop = target.find_first_of("@/", authority);
  if (stop != std::string_view::npos && target[stop] == '@') {
    const std::string_view user = target.substr(authority, stop - authority);
    const std::size_t colon = user.find(':');
    if (colon != std::string_view::npos && colon + 1 < user.size()) {
      out.append(user.substr(0, colon + 1));
      out.append(kMask);
    } else {
      out.append(user);
    }
    out += '@';
    hostStart = stop + 1;
  }

  const std::size_t query = target.find('?', hostStart);
  if (query == std::string_view::npos) {
    out.append(target.substr(hostStart));
    return out;
  }
  out.append(target.substr(hostStart, query + 1 - hostStart));
  std::size_t from = query + 1;
  while (from <= target.size()) {
    std::size_t end = target.find('&', from);
    if (end == std::string_view::npos) end = target.size();
    const std::string_view parameter = target.substr(from, end - from);
    const std::size_t equals = parameter.find('=');
    if (equals != std::string_view::npos && isSecretParameter(parameter.substr(0, equals))) {
      out.append(parameter.substr(0, equals + 1));
      out.append(kMask);
    } else {
      out.append(parameter);
    }
    if (end == target.size()) break;
    out += '&';
    from = end + 1;
  }
  return out;
}

}  // namespace internal
}  // namespace CorvantSpace
