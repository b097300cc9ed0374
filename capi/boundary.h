// The boundary of the C interface: the thread's last failure, the guards
// that keep every exception inside, and the texts handed out.
//
// Internal to corvant_basicdata; every function of corvant.h runs its body
// inside one of the guards.
#ifndef CORVANT_CAPI_BOUNDARY_H
#define CORVANT_CAPI_BOUNDARY_H

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "framework/ResultCodes.h"
#include "framework/ResultMsg.h"
#include "framework/failure.h"

namespace CorvantSpace {
namespace capi {

// A failure that a body reports by throwing: the guard records it and
// answers its code.
struct Refusal {
  std::int32_t code;
  std::string message;
};

// The refusal of C function `function` with `code`, reading "FUNCTION:
// REASON" (the failure shape of framework/failure.h, the function named as
// what could not be done).
inline Refusal refusal(std::int32_t code, const char* function, std::string_view reason) {
  return Refusal{code, internal::failureText(function, reason)};
}

// Records `code` and `message` as this thread's last failure and answers
// `code`. Never throws: when the message cannot be kept, corvant_last_error
// says that memory ran out.
[[nodiscard]] std::int32_t recordFailure(std::int32_t code, const char* message) noexcept;
[[nodiscard]] std::int32_t recordFailure(std::int32_t code, const std::string& message) noexcept;
// Records a framework result that failed and answers its code; answers 0
// for one that succeeded, recording nothing.
[[nodiscard]] std::int32_t recordResult(const ResultMsg& result) noexcept;
// Records the exception in flight (called from a catch block): a Refusal as
// it is, std::bad_alloc as ResultCode::kNoMemory, anything else as
// ResultCode::kError with its text.
[[nodiscard]] std::int32_t recordCurrentException(const char* function) noexcept;

// Runs `body(function)` (which answers a code) and answers its code, or the
// code of whatever it threw. `function` is the C function's name, for
// messages.
template <typename Body>
std::int32_t guardCode(const char* function, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)(function);
  } catch (...) {
    return recordCurrentException(function);
  }
}

// Runs `body(function)` and answers what it answers, or `onFailure` when it
// threw (the failure recorded).
template <typename Value, typename Body>
Value guardValue(const char* function, Value onFailure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)(function);
  } catch (...) {
    // The code stays for corvant_last_error; a function that answers a value
    // answers `onFailure` instead of it.
    (void)recordCurrentException(function);
    return onFailure;
  }
}

// Throws a Refusal with ResultCode::kMisuse naming `function` and what is
// missing when `pointer` is null.
void requireNotNull(const void* pointer, const char* function, const char* what);

// The text argument (text, length) as a string; a null text with a length
// is refused (ResultCode::kMisuse).
std::string textArgument(const char* text, std::size_t length, const char* function);

// A new NUL-terminated copy of `text` from malloc, for corvant_free; its
// length stored in *resultLength when that is not null. Throws
// std::bad_alloc when memory runs out.
char* newText(const std::string& text, std::size_t* resultLength);

}  // namespace capi
}  // namespace CorvantSpace

#endif  // CORVANT_CAPI_BOUNDARY_H
