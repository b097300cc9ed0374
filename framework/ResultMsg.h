// ResultMsg: the answer of every persistence operation.
#ifndef CORVANT_FRAMEWORK_RESULTMSG_H
#define CORVANT_FRAMEWORK_RESULTMSG_H

#include <cstdint>
#include <string>

#include "framework/ResultCodes.h"

namespace CorvantSpace {

// code 0 (ResultCode::kOk) is success. On failure `code` names what went
// wrong, with SQLite's numbers on every store (see ResultCodes.h: 5 busy,
// 8 read-only, 11 damaged file, 13 full, 14 cannot open or connect, 21 no database open,
// 23 not authorised, 26 not a database, 1 any other error) and `msg` says,
// in words a user can act on, what failed and on which file or server.
struct [[nodiscard]] ResultMsg {
  std::int32_t code = 0;
  std::string msg;

  bool ok() const { return code == 0; }
};

}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_RESULTMSG_H
