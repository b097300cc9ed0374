/*
 * Checks project names and builds the connection target that selects a project's schema through
 * libpq's options parameter. A target is either a URI or a key/value string, and isUri decides
 * which syntax the other functions search and extend.
 */
#include "tools/basicdata/server_project.h"

#include <cctype>
#include <string_view>


namespace CorvantSpace {
namespace tool {
namespace {

bool isUri(const std::string& target) {
  const std::string_view schemes[] = {"postgresql://", "postgres://"};
  for (std::string_view scheme : schemes) {
    if (target.size() < scheme.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < scheme.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(target[i])) == scheme[i];
    }
    if (same) return true;
  }
  return false;
}

// Whether the parameters of a URI, or the words of a key/value string, set
// options (in any case, as a user may have tried to).
bool setsOptions(const std::string& target, bool uri) {
  std::string lower;
  lower.reserve(target.size());
  for (char c : target) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (uri) {
    const std::size_t query = lower.find('?');
    if (query == std::string::npos) return false;
    // Looks just after the '?' and after each '&', so "options" inside a host name or a
    // parameter's value does not count.
    for (std::size_t at = query; at != std::string::npos; at = lower.find('&', at + 1)) {
      if (lower.compare(at + 1, 7, "options") == 0) return true;
    }
    return false;
  }
  for (std::size_t at = lower.find("options"); at != std::string::npos; at = lower.find("options", at + 1)) {
    // Only a whole word followed by '=' counts, with spaces allowed before the '=': "host=a
    // options = x" matches, "myoptions=x" does not.
    const bool startsWord = at == 0 || std::isspace(static_cast<unsigned char>(lower[at - 1]));
    std::size_t after = at + 7;
    while (after < lower.size() && std::isspace(static_cast<unsigned char>(lower[after]))) ++after;
    if (startsWord && after < lower.size() && lower[after] == '=') return true;
  }
  return false;
}

}  // namespace

// Stops at the first ':', because user, password and database name after it are case-sensitive. A
// key/value string comes back unchanged.
std::string libpqTarget(const std::string& target) {
  std::string text = target;
  if (isUri(text)) {
    for (std::size_t i = 0; i < text.size() && text[i] != ':'; ++i) {
      text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
  }
  return text;
}

bool isProjectName(const std::string& name, std::string& error) {
  // PostgreSQL cuts identifiers at 63 bytes, so a longer name could end up meaning another schema.
  bool plain = !name.empty() && name.size() <= 63 && !std::isdigit(static_cast<unsigned char>(name[0]));
  for (char c : name) plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
  if (!plain) {
    error = "a project's name is 1 to 63 lower-case letters, digits and '_', not starting with a digit";
    return false;
  }
  if (name.compare(0, 3, "pg_") == 0 || name == "information_schema") {
    error = "names beginning with pg_, and information_schema, are the server's own";
    return false;
  }
  return true;
}

// Inserts `project` unescaped, so it must have passed isProjectName. The scheme's case is kept;
// libpqTarget lowers it. On refusal `result` is untouched.
bool targetWithProject(const std::string& target, const std::string& project, std::string& result,
                       std::string& error) {
  const bool uri = isUri(target);
  if (setsOptions(target, uri)) {
    error = "the connection string sets options itself; give the schema there or with --project, not both";
    return false;
  }
  if (uri) {
    result = target + (target.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + project;
  } else {
    result = target + " options=-csearch_path=" + project;
  }
  return true;
}

}  // namespace tool
}  // namespace CorvantSpace
