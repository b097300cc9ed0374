#include "tests/test_support/PostgresUri.h"

namespace CorvantSpace {
namespace testing {

std::string percentEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

PostgresUri& PostgresUri::with(const std::string& key, const std::string& value) {
  parameters.emplace_back(key, value);
  return *this;
}

PostgresUri PostgresUri::withoutPassword() const {
  PostgresUri copy = *this;
  copy.password.clear();
  return copy;
}

std::string PostgresUri::text() const {
  std::string out = "postgresql://";
  if (!user.empty()) {
    out += percentEncode(user);
    if (!password.empty()) out += ':' + percentEncode(password);
    out += '@';
  }
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    if (i > 0) out += ',';
    out += hosts[i].name;
    if (hosts[i].port > 0) out += ':' + std::to_string(hosts[i].port);
  }
  if (!database.empty()) out += '/' + percentEncode(database);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    out += i == 0 ? '?' : '&';
    out += percentEncode(parameters[i].first) + '=' + percentEncode(parameters[i].second);
  }
  return out;
}

}  // namespace testing
}  // namespace CorvantSpace
