// The commands that administer projects on a server: projects (list,
// create, drop) and team (init, grant, revoke). They talk to the server
// with libpq themselves, as an office administrator's psql would, and print
// every statement that changes something before they run it.
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "framework/InstanceDataManager.h"
#include "framework/failure.h"
#include "tools/basicdata/commands.h"
#include "tools/basicdata/server_project.h"
#include "tools/basicdata/tool_output.h"
#include "tools/basicdata/value_text.h"

namespace CorvantSpace {
namespace tool {
namespace {

// Administers a PostgreSQL server through libpq: it lists, creates and drops schemas that serve as
// projects, and manages the roles that may use them. A command checks its words before it
// connects, then opens one session, looks up the present state in the server's catalogue and sends
// its changes. Names go into the SQL through the session's quoting, which needs the open
// connection. The session reports its own failures, so callers just pass on kExitFailure.
// Connections and results are held by unique pointers whose deleters, starting with this one, hand
// them back to libpq.
struct FinishConnection {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ClearResult {
  // PQclear also frees the strings that PQgetvalue points into, so such a pointer must not be used
  // after its Result is gone.
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

// One connection to the project's server, its messages without a password.
class ServerSession {
 public:
  // Keeps a reference, not a copy, so the project must outlive the session.
  explicit ServerSession(const Project& project) : m_project(project) {}

  // Connects; false after saying why.
  bool connect() {
    // libpq returns a connection object even when connecting fails, and that object carries the
    // error message. It is null only when memory runs out, which the message below tells apart.
    m_connection.reset(PQconnectdb(libpqTarget(m_project.serverTarget).c_str()));
    if (m_connection && PQstatus(m_connection.get()) == CONNECTION_OK) {
      // The server's notices ("... does not exist, skipping") are not for the console.
      PQsetNoticeProcessor(m_connection.get(), [](void*, const char*) {}, nullptr);
      return true;
    }
    // The caller answers kExitFailure on false; only the message is wanted here.
    (void)fail(kExitFailure,
               internal::failureText("cannot connect to " + InstanceDataManager::displayName(m_project.serverTarget),
                                     reason(m_connection ? PQerrorMessage(m_connection.get()) : "out of memory")));
    return false;
  }
  // `text` quoted as an identifier, or as a string literal.
  std::string identifier(const std::string& text) const { return escaped(text, true); }
  // Both quoting calls depend on the connection's character encoding, so connect() must have
  // succeeded before them.
  std::string literal(const std::string& text) const { return escaped(text, false); }

  // Runs `sql`; null after saying why ("ACTION: REASON").
  Result query(const std::string& sql, const std::string& action) {
    // PQexec can return null, for instance when the statement could not be sent; that is treated
    // like a fatal error of the server.
    Result result(PQexec(m_connection.get(), sql.c_str()));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    // PGRES_COMMAND_OK is for statements that return no rows. A SELECT gives PGRES_TUPLES_OK even
    // when it finds nothing, so an empty answer is not an error here.
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    (void)fail(kExitFailure, internal::failureText(action, reason(PQerrorMessage(m_connection.get())), m_project.path));
    return nullptr;
  }
  // Prints `sql`, then runs it; false after saying why.
  bool change(const std::string& sql) {
    // Printing comes first and must succeed, so that no change is made that the user was not
    // shown. The semicolon is added for the reader and is not sent.
    if (printOrFail(sql + ";\n") != kExitOk) return false;
    return query(sql, "cannot run the statement above") != nullptr;
  }
  // The first column of the first row, "" when none or NULL.
  std::string value(const std::string& sql, const std::string& action, bool& ok) {
    Result result = query(sql, action);
    // An empty string can mean a failed query, no row or NULL. Callers have to look at `ok` to
    // tell the first from the others.
    ok = result != nullptr;
    // `ok` is tested first because the calls after it need a result.
    if (!ok || PQntuples(result.get()) == 0 || PQgetisnull(result.get(), 0, 0)) return std::string();
    // The value is copied into the returned string before `result` is cleared.
    return PQgetvalue(result.get(), 0, 0);
  }

 private:
  std::string reason(const char* message) const {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // Puts a message of several lines on one: "ERROR: a\nDETAIL: b\n" has lost its last newline
    // above and becomes "ERROR: a; DETAIL: b". The replacement holds no newline, so the loop ends.
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "; ");
    return InstanceDataManager::withoutSecrets(m_project.serverTarget, text);
  }
  std::string escaped(const std::string& text, bool asIdentifier) const {
    // libpq adds the surrounding quotes and doubles those inside: the literal a'b becomes 'a''b',
    // and the identifier a"b becomes "a""b". Callers therefore add no quotes of their own.
    char* quoted = asIdentifier ? PQescapeIdentifier(m_connection.get(), text.data(), text.size())
                                : PQescapeLiteral(m_connection.get(), text.data(), text.size());
    if (!quoted) throw std::bad_alloc();
    std::string made(quoted);
    // Memory from the escape functions belongs to libpq and goes back through PQfreemem, after the
    // copy above.
    PQfreemem(quoted);
    return made;
  }

  const Project& m_project;
  std::unique_ptr<PGconn, FinishConnection> m_connection;
};

// The name of the role of a team's readers.
std::string readersOf(const std::string& group) { return group + "_read"; }

// ---- projects -----------------------------------------------------------------

class ProjectsRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    commandLine.add_option("action", m_action, "list (the default), create or drop")->type_name("ACTION");
    commandLine.add_option("name", m_name, "The project (schema) to create or drop")->type_name("NAME");
    commandLine.add_flag("--yes", m_yes, "drop: yes, drop the project and its basic data");
  }
  int check(const Project&) override {
    std::string error;
    // No action means list, so plain "projects" changes nothing on the server.
    if (m_action.empty() || m_action == "list") {
      if (!m_name.empty()) return fail(kExitBadInput, "projects lists every project; it takes no NAME");
      return kExitOk;
    }
    if (m_action != "create" && m_action != "drop") {
      return fail(kExitBadInput, "projects " + quoteForMessage(m_action) + ": the actions are list, create and drop");
    }
    if (m_name.empty()) return fail(kExitBadInput, "projects " + m_action + " needs the project's NAME");
    // The name rule holds for drop as well as create, so a schema whose name breaks it cannot be
    // dropped from here.
    if (!isProjectName(m_name, error)) return fail(kExitBadInput, quoteForMessage(m_name) + ": " + error);
    if (m_action == "drop" && !m_yes) {
      return fail(kExitBadInput, "projects drop " + m_name + " removes the project and its basic data for good; "
                                 "add --yes to do it");
    }
    return kExitOk;
  }
  int run(Project& project) override {
    ServerSession server(project);
    if (!server.connect()) return kExitFailure;
    if (m_action == "create" || m_action == "drop") {
      bool ok = false;
      // A schema that exists gives one row holding "1"; a missing one gives no row, which value()
      // returns as "".
      const bool exists = server.value("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = " +
                                           server.literal(m_name),
                                       "cannot read the projects", ok) == "1";
      // Must come before `exists` is used, because a failed lookup also leaves it false and would
      // pass for a missing project.
      if (!ok) return kExitFailure;
      if (m_action == "create") {
        if (exists) return fail(kExitFailure, "project " + m_name + " exists already: " + project.path);
        // With no AUTHORIZATION clause the new schema belongs to the role that connected; "team
        // init" can hand it to a group later.
        return server.change("CREATE SCHEMA " + server.identifier(m_name)) ? kExitOk : kExitFailure;
      }
      if (!exists) return fail(kExitFailure, "no project " + m_name + ": " + project.path);
      // PostgreSQL refuses to drop a schema that still holds objects unless CASCADE is given.
      // CASCADE removes everything in the schema, not just the basic data table.
      return server.change("DROP SCHEMA " + server.identifier(m_name) + " CASCADE") ? kExitOk : kExitFailure;
    }
    return list(server);
  }

 private:
  // One line per schema of the database that is not the server's own:
  // name, the record's length, breadth and draught (or "-"), the time of
  // its last change (when the server keeps commit times), its owner.
  int list(ServerSession& server) {
    // The columns are name, owner, whether the basic data table exists, and whether commit times
    // are kept. to_regclass yields NULL for a missing table instead of an error, and quote_ident
    // keeps names with capitals intact. The escaped underscore makes the pattern match "pg_toast"
    // but not a project called "pgtest".
    Result schemas = server.query(
        "SELECT n.nspname, pg_catalog.pg_get_userbyid(n.nspowner), "
        "pg_catalog.to_regclass(pg_catalog.quote_ident(n.nspname) || '.\"T_BasicData_1\"') IS NOT NULL, "
        "pg_catalog.current_setting('track_commit_timestamp') = 'on' "
        "FROM pg_catalog.pg_namespace n WHERE n.nspname NOT LIKE 'pg\\_%' AND n.nspname <> 'information_schema' "
        "AND pg_catalog.has_schema_privilege(n.oid, 'USAGE') ORDER BY n.nspname",
        "cannot read the projects");
    if (!schemas) return kExitFailure;
    const int count = PQntuples(schemas.get());
    // The record of every project in one statement.
    std::string sql;
    for (int i = 0; i < count; ++i) {
      // Naming a table that does not exist would fail the whole combined statement, so such a
      // schema is left out here and still gets a line of dashes below.
      if (std::string(PQgetvalue(schemas.get(), i, 2)) != "t") continue;
      const std::string name = PQgetvalue(schemas.get(), i, 0);
      // pg_xact_commit_timestamp raises an error when track_commit_timestamp is off, so the
      // statement then selects NULL in its place.
      const bool times = std::string(PQgetvalue(schemas.get(), i, 3)) == "t";
      if (!sql.empty()) sql += " UNION ALL ";
      // The parentheses let each part keep its own ORDER BY and LIMIT inside the UNION ALL. The
      // project's name travels along as a literal, so that each row can be matched to its schema
      // afterwards.
      sql += "(SELECT " + server.literal(name) + ", \"CLPP_1\"::text, \"CMouldedBreadth_1\"::text, " +
             "\"CDesignDraught_1\"::text, " +
             (times ? std::string("pg_catalog.to_char(pg_catalog.pg_xact_commit_timestamp(xmin), "
                                  "'YYYY-MM-DD HH24:MI:SS TZ')")
                    : std::string("NULL::text")) +
             " FROM " + server.identifier(name) + ".\"T_BasicData_1\" ORDER BY \"id\" LIMIT 1)";
    }
    std::vector<std::vector<std::string>> records;
    // Stays empty when no schema has the table; there is then nothing to ask the server.
    if (!sql.empty()) {
      Result found = server.query(sql, "cannot read the projects' basic data");
      if (!found) return kExitFailure;
      for (int r = 0; r < PQntuples(found.get()); ++r) {
        std::vector<std::string> line;
        // The five columns are those selected above: name, length, breadth, draught and time of
        // change. The two places must change together.
        for (int c = 0; c < 5; ++c) line.emplace_back(PQgetisnull(found.get(), r, c) ? "-" : PQgetvalue(found.get(), r, c));
        records.push_back(std::move(line));
      }
    }
    std::string out = "project\tLpp\tB\tT\tchanged\towner\n";
    for (int i = 0; i < count; ++i) {
      const std::string name = PQgetvalue(schemas.get(), i, 0);
      // This line stands for a schema without the table and for one whose table has no row.
      std::vector<std::string> shown = {name, "-", "-", "-", "-"};
      for (const auto& record : records) {
        // Matched by name, not by position, since schemas without a record have no row in
        // `records`.
        if (record[0] == name) shown = record;
      }
      for (const std::string& field : shown) out += field + "\t";
      out += std::string(PQgetvalue(schemas.get(), i, 1)) + "\n";
    }
    return printOrFail(out);
  }

  std::string m_action;
  std::string m_name;
  bool m_yes = false;
};

// ---- team ---------------------------------------------------------------------

class TeamRun : public CommandRun {
 public:
  void declare(CLI::App& commandLine) override {
    commandLine.add_option("action", m_action, "init, grant or revoke")->type_name("ACTION");
    commandLine.add_option("login", m_login, "grant, revoke: the login role")->type_name("LOGIN");
    commandLine.add_option("--group", m_group, "init: the group role that owns the project")->type_name("NAME");
    commandLine.add_flag("--read-only", m_readOnly, "grant, revoke: as a reader, who may find but not save");
  }
  // Each action has its own demands: init wants a group and no login, while grant and revoke want
  // a login and do not look at --group.
  int check(const Project& project) override {
    std::string error;
    if (project.projectName.empty()) return fail(kExitBadInput, "team needs the project: --project NAME");
    if (m_action == "init") {
      if (m_group.empty()) return fail(kExitBadInput, "team init needs --group NAME (the team's group role)");
      if (!isProjectName(m_group, error)) return fail(kExitBadInput, "--group " + quoteForMessage(m_group) + ": " + error);
      if (!m_login.empty()) return fail(kExitBadInput, "team init takes no LOGIN");
      return kExitOk;
    }
    if (m_action != "grant" && m_action != "revoke") {
      return fail(kExitBadInput, "team " + quoteForMessage(m_action) + ": the actions are init, grant and revoke");
    }
    if (m_login.empty()) return fail(kExitBadInput, "team " + m_action + " needs the LOGIN");
    if (!isProjectName(m_login, error)) return fail(kExitBadInput, quoteForMessage(m_login) + ": " + error);
    return kExitOk;
  }
  int run(Project& project) override {
    ServerSession server(project);
    if (!server.connect()) return kExitFailure;
    // After check() the action is one of three, and grant() handles both grant and revoke.
    return m_action == "init" ? init(server, project) : grant(server, project);
  }

 private:
  // The schema owned by the group, the group and its readers made when
  // missing, the readers' privileges on every table the group makes; run
  // again, it changes nothing.
  int init(ServerSession& server, const Project& project) {
    const std::string schema = server.identifier(project.projectName);
    const std::string group = server.identifier(m_group);
    const std::string readers = server.identifier(readersOf(m_group));
    bool ok = false;
    // GRANT CONNECT ON DATABASE needs the database by name, so the server is asked which one this
    // session is in.
    const std::string database = server.value("SELECT pg_catalog.current_database()", "cannot read the database", ok);
    if (!ok) return kExitFailure;
    // The statements are gathered first, so a failing lookup ends the command before anything has
    // been changed.
    std::vector<std::string> statements;
    // CREATE ROLE has no IF NOT EXISTS, so each role is looked up. For the group "hull" these are
    // "hull" and "hull_read".
    for (const std::string& role : {m_group, readersOf(m_group)}) {
      const std::string exists = server.value("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = " + server.literal(role),
                                              "cannot read the roles", ok);
      if (!ok) return kExitFailure;
      if (exists != "1") statements.push_back("CREATE ROLE " + server.identifier(role) + " NOLOGIN");
    }
    statements.push_back("CREATE SCHEMA IF NOT EXISTS " + schema + " AUTHORIZATION " + group);
    // CREATE SCHEMA IF NOT EXISTS leaves the owner of an existing schema as it was, so the owner
    // is set separately.
    statements.push_back("ALTER SCHEMA " + schema + " OWNER TO " + group);
    statements.push_back("GRANT CONNECT ON DATABASE " + server.identifier(database) + " TO " + group + ", " + readers);
    statements.push_back("GRANT USAGE ON SCHEMA " + schema + " TO " + readers);
    // Default privileges reach only tables that the group role creates from now on; the grant on
    // all tables below covers those already there.
    statements.push_back("ALTER DEFAULT PRIVILEGES FOR ROLE " + group + " IN SCHEMA " + schema +
                         " GRANT SELECT ON TABLES TO " + readers);
    statements.push_back("ALTER TABLE IF EXISTS " + schema + ".\"T_BasicData_1\" OWNER TO " + group);
    statements.push_back("GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO " + readers);
    for (const std::string& sql : statements) {
      // No transaction is opened around the statements, so those before a failing one stay in
      // effect. A second run repeats them without harm and goes on.
      if (!server.change(sql)) return kExitFailure;
    }
    return kExitOk;
  }

  // The login made a member of the group that owns the project (or of its
  // readers), or no longer one.
  int grant(ServerSession& server, const Project& project) {
    bool ok = false;
    const std::string owner = server.value(
        "SELECT pg_catalog.pg_get_userbyid(nspowner) FROM pg_catalog.pg_namespace WHERE nspname = " +
            server.literal(project.projectName),
        "cannot read the project", ok);
    if (!ok) return kExitFailure;
    // Every schema has an owner, so an empty answer from a query that worked means there is no
    // such project.
    if (owner.empty()) return fail(kExitFailure, "no project " + project.projectName + ": " + project.path);
    // The role comes from the schema's present owner, not from an option. With the owner "hull",
    // --read-only picks "hull_read", the same name that init builds.
    const std::string role = m_readOnly ? readersOf(owner) : owner;
    const std::string sql = m_action == "grant"
                                ? "GRANT " + server.identifier(role) + " TO " + server.identifier(m_login)
                                : "REVOKE " + server.identifier(role) + " FROM " + server.identifier(m_login);
    return server.change(sql) ? kExitOk : kExitFailure;
  }

  std::string m_action;
  std::string m_login;
  std::string m_group;
  bool m_readOnly = false;
};

}  // namespace

std::unique_ptr<CommandRun> startProjects() { return std::make_unique<ProjectsRun>(); }
std::unique_ptr<CommandRun> startTeam() { return std::make_unique<TeamRun>(); }

}  // namespace tool
}  // namespace CorvantSpace
