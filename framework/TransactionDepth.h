// TransactionDepth: how deep runInTransaction calls are nested on one
// connection, and the savepoint each inner call works in.
//
// Internal to the persistence framework and its stores.
#ifndef CORVANT_FRAMEWORK_TRANSACTIONDEPTH_H
#define CORVANT_FRAMEWORK_TRANSACTIONDEPTH_H

#include <string>
#include <deque>

namespace CorvantSpace {
namespace internal {

// The outermost call opens the transaction (depth 1 while its body runs);
// a call made inside it opens a savepoint named after the depth it starts
// at, so that rolling it back undoes its own writes only. The SQL of a
// savepoint is the same on every store this framework has.
class TransactionDepth {
 public:
  struct Savepoint {
    std::string begin;     // SAVEPOINT "corvant_N"
    std::string release;   // RELEASE SAVEPOINT "corvant_N"
    std::string rollback;  // ROLLBACK TO SAVEPOINT "corvant_N"
  };

  int depth() const { return m_depth; }
  bool active() const { return m_depth > 0; }
  void enter() { ++m_depth; }
  void leave() {
    if (m_depth > 0) --m_depth;
  }
  // The connection was lost with the transaction: nothing is open any more.
  void reset() { m_depth = 0; }

  // The savepoint of a call nested at the current depth (active() must
  // hold). The texts are made once per depth and kept; the reference stays
  // valid as long as this object.
  const Savepoint& nextSavepoint();

 private:
  int m_depth = 0;
  // [d - 1]: the savepoint opened at depth d. A deque, so that a level keeps
  // its reference while deeper levels add theirs.
  std::deque<Savepoint> m_savepoints;
};

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_TRANSACTIONDEPTH_H
