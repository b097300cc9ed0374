// Failures: the one shape of every failure message, and its constructors.
//
// Internal to the persistence framework, its stores, the C interface and the
// tool (header-only). A failure message reads
//
//     ACTION: REASON: TARGET
//
// ACTION says what could not be done, with its object when it has one
// ("cannot open", "cannot save into T_BasicData_1", "cannot read ship.db");
// REASON says why, in the database's or the system's own words where they
// have them ("database is locked", "no such file"); TARGET names the file or
// server it was done on, as Store::path() shows it (a password masked). A
// message leaves TARGET out where there is none (nothing open) or ACTION
// already names it. Where a failure of one step is answered as the failure of
// the operation that needed it, the operation's ACTION goes before the step's
// whole message and the step's code stays (withContext).
//
// Join the parts here, never by hand at the call site, so that every message
// keeps the shape; the texts themselves stay where they are said.
#ifndef CORVANT_FRAMEWORK_FAILURE_H
#define CORVANT_FRAMEWORK_FAILURE_H

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/ResultMsg.h"

namespace CorvantSpace {
namespace internal {

// "ACTION: REASON".
inline std::string failureText(std::string_view action, std::string_view reason) {
  std::string text;
  text.reserve(action.size() + 2 + reason.size());
  text.append(action).append(": ").append(reason);
  return text;
}

// "ACTION: REASON: TARGET".
inline std::string failureText(std::string_view action, std::string_view reason, std::string_view target) {
  std::string text;
  text.reserve(action.size() + 2 + reason.size() + 2 + target.size());
  text.append(action).append(": ").append(reason).append(": ").append(target);
  return text;
}

// A failure with `code` (a ResultCode) reading "ACTION: REASON".
inline ResultMsg failure(std::int32_t code, std::string_view action, std::string_view reason) {
  return ResultMsg{code, failureText(action, reason)};
}

// A failure with `code` (a ResultCode) reading "ACTION: REASON: TARGET".
inline ResultMsg failure(std::int32_t code, std::string_view action, std::string_view reason,
                         std::string_view target) {
  return ResultMsg{code, failureText(action, reason, target)};
}

// `cause`, a failed step, answered as the failure of `action`, the operation
// that needed it: "ACTION: " before the step's message, the step's code kept.
inline ResultMsg withContext(std::string_view action, const ResultMsg& cause) {
  return ResultMsg{cause.code, failureText(action, cause.msg)};
}

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_FAILURE_H
