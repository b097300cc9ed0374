/*
 * Builds the SQL texts up to the current depth on demand: a first request at depth 3 also fills
 * levels 1 and 2, and later requests reuse them.
 */
#include "framework/TransactionDepth.h"

namespace CorvantSpace {
namespace internal {

const TransactionDepth::Savepoint& TransactionDepth::nextSavepoint() {
  while (m_savepoints.size() < static_cast<std::size_t>(m_depth)) {
    const std::string name = "\"corvant_" + std::to_string(m_savepoints.size() + 1) + "\"";
    m_savepoints.push_back(Savepoint{"SAVEPOINT " + name, "RELEASE SAVEPOINT " + name, "ROLLBACK TO SAVEPOINT " + name});
  }
  return m_savepoints[static_cast<std::size_t>(m_depth) - 1];
}

}  // namespace internal
}  // namespace CorvantSpace
