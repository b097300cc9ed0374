// Projects kept as schemas of one database on a server: a project's name
// as the tool takes it, and the server target that picks it.
#ifndef CORVANT_TOOLS_BASICDATA_SERVER_PROJECT_H
#define CORVANT_TOOLS_BASICDATA_SERVER_PROJECT_H

#include <string>

namespace CorvantSpace {
namespace tool {

// Whether `name` may name a project: a schema name of 1 to 63 characters,
// lower-case ASCII letters, digits and '_', not starting with a digit and
// not "pg_..." (the server's own) — a name that reads the same quoted or
// not, so that the search path, the SQL and the user mean one schema.
// False with the reason in `error`.
[[nodiscard]] bool isProjectName(const std::string& name, std::string& error);

// `target` (a URI or a key/value string) with the search path set to the
// one schema `project`, as options=-csearch_path=PROJECT would. Refused
// (false, with `error`) when `target` sets options itself.
[[nodiscard]] bool targetWithProject(const std::string& target, const std::string& project, std::string& result,
                       std::string& error);

// `target` as libpq takes it: a URI's scheme in lower case.
std::string libpqTarget(const std::string& target);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_SERVER_PROJECT_H
