// The PostgreSQL store in the contract tests: a database of its own on the
// test program's throwaway server, and plain libpq as the other client.
#include <memory>
#include <string>

#include "tests/persistence/StoreTarget.h"
#include "tests/test_support/PgClient.h"
#include "tests/persistence/postgres_databases.h"

namespace CorvantSpace {
namespace testing {
namespace {

// Answers the contract tests' questions about a PostgreSQL database through a libpq client that
// the framework knows nothing of. freshDatabase must run first: it sets the URI and builds the
// client that exec, scalar and the catalogue queries work through, and before that the client
// pointer is null. The catalogue queries go through scalar and look at the schema that the
// client's own session resolves.
class PostgresTarget : public StoreTarget {
 public:
  std::string freshDatabase() override {
    m_uri = newPostgresTestDatabase("contract");
    m_client = std::make_unique<PgClient>(m_uri.text());
    return m_uri.text();
  }
  std::string shownTarget() const override {
    const std::string text = m_uri.text();
    const std::string secret = ":" + m_uri.password + "@";
    // The password is looked for with its colon and at sign, so a user or host with the same text
    // is not masked: u:pw@h becomes u:***@h.
    const std::size_t at = text.find(secret);
    return at == std::string::npos ? text : text.substr(0, at) + ":***@" + text.substr(at + secret.size());
  }

  std::string exec(const std::string& sql) override { return m_client->exec(sql); }
  std::string scalar(const std::string& sql) override { return m_client->scalar(sql); }

  std::string integerType() const override { return "integer"; }
  std::string realType() const override { return "double precision"; }
  std::vector<std::string> textTypes() const override { return {"text", "character varying"}; }
  std::string bytesType() const override { return "bytea"; }
  // The doubled backslash leaves one in the SQL, so hex 00FF becomes '\x00FF'::bytea.
  std::string bytesLiteral(const std::string& hex) const override { return "'\\x" + hex + "'::bytea"; }
  std::string hexOf(const std::string& expression) const override {
    // encode gives lower-case digits, hence upper.
    return "upper(encode(" + expression + ", 'hex'))";
  }

  int columnCount(const std::string& table) override {
    // An error text from scalar is not a number, so std::stoi throws on it.
    return std::stoi(scalar("SELECT count(*) FROM information_schema.columns WHERE table_schema = "
                            "current_schema() AND table_name = '" + table + "'"));
  }
  std::string columnType(const std::string& table, const std::string& column) override {
    const std::string type = scalar("SELECT data_type FROM information_schema.columns WHERE table_schema = "
                                    "current_schema() AND table_name = '" + table + "' AND column_name = '" +
                                    column + "'");
    return type == "<no row>" ? "<none>" : type;
  }
  std::string primaryKey(const std::string& table) override {
    // The inner double quotes keep the table name's capitals, which to_regclass would otherwise
    // fold to lower case.
    return scalar("SELECT string_agg(a.attname, ',') "
                  "FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
                  "WHERE i.indisprimary AND i.indrelid = to_regclass('\"" + table + "\"')");
  }
  std::string integrity() override {
    // count("id") skips nulls, so the two counts differ as soon as one row lacks an id.
    return scalar("SELECT CASE WHEN count(*) = count(\"id\") THEN 'ok' ELSE 'rows without an id' END "
                  "FROM \"T_BasicData_1\"");
  }

 private:
  PostgresUri m_uri;
  std::unique_ptr<PgClient> m_client;
};

}  // namespace

std::unique_ptr<StoreTarget> makePostgresTarget() { return std::make_unique<PostgresTarget>(); }

}  // namespace testing
}  // namespace CorvantSpace
