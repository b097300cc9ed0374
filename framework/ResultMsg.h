// ResultMsg: the answer of every persistence operation.
#ifndef CORVANT_FRAMEWORK_RESULTMSG_H
#define CORVANT_FRAMEWORK_RESULTMSG_H

#include <cstdint>
#include <string>

namespace CorvantSpace {

// code 0 is success. On failure `code` is the SQLite result code of what went
// wrong (5 busy, 8 read-only, 13 disk full, 14 cannot open, 21 no database
// open, 26 not a database, 1 any other error) and `msg` says, in words a user
// can act on, what failed and on which file.
struct ResultMsg {
  std::int32_t code = 0;
  std::string msg;

  bool ok() const { return code == 0; }
};

}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_RESULTMSG_H
