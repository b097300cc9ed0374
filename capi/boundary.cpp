// The C interface's errors, memory and versions: corvant_last_error,
// corvant_last_error_code, corvant_free, corvant_abi_version,
// corvant_version, and the guards' failure records.
#include "capi/boundary.h"

#include <cstdlib>
#include <cstring>

#include "corvant/corvant.h"

#ifndef CORVANT_LIBRARY_VERSION
#error "CORVANT_LIBRARY_VERSION (the project's version) must be defined by the build"
#endif

namespace CorvantSpace {
namespace capi {

namespace {

// This thread's last failure. `messageLost` is set when its message could
// not be kept (memory ran out while copying it).
struct LastFailure {
  // A thread that has not failed yet reads kOk and an empty message.
  std::int32_t code = ResultCode::kOk;
  std::string message;
  bool messageLost = false;
};

LastFailure& lastFailure() noexcept {
  // Each thread gets its own record on first use, so no lock is needed and one thread never sees
  // another's failure.
  thread_local LastFailure failure;
  return failure;
}

constexpr const char* kLostMessage = "out of memory (the message of the failure could not be kept)";

}  // namespace

std::int32_t recordFailure(std::int32_t code, const char* message) noexcept {
  LastFailure& failure = lastFailure();
  // Stored before the copy that may throw, so the code is right even when the message is lost.
  failure.code = code;
  try {
    failure.message.assign(message ? message : "");
    failure.messageLost = false;
  } catch (...) {
    failure.messageLost = true;
  }
  return code;
}

std::int32_t recordFailure(std::int32_t code, const std::string& message) noexcept {
  // Passing c_str() on means the kept message ends at the first NUL inside it.
  return recordFailure(code, message.c_str());
}

std::int32_t recordResult(const ResultMsg& result) noexcept {
  // Success does not clear an earlier failure, so the last error means something only after a call
  // that failed.
  if (result.ok()) return ResultCode::kOk;
  return recordFailure(result.code, result.msg);
}

std::int32_t recordCurrentException(const char* function) noexcept {
  try {
    // Rethrows the exception in flight to sort it by type; with none in flight this would end the
    // program.
    throw;
  } catch (const Refusal& refusal) {
    return recordFailure(refusal.code, refusal.message);
  } catch (const std::bad_alloc&) {
    return recordFailure(ResultCode::kNoMemory, "out of memory");
  } catch (const std::exception& error) {
    // Building the text can itself run out of memory; the bare what() is then recorded without the
    // function's name.
    try {
      return recordFailure(ResultCode::kError, internal::failureText(function, error.what()));
    } catch (...) {
      return recordFailure(ResultCode::kError, error.what());
    }
  } catch (...) {
    return recordFailure(ResultCode::kError, "an unknown failure inside the library");
  }
}

void requireNotNull(const void* pointer, const char* function, const char* what) {
  if (!pointer) throw refusal(ResultCode::kMisuse, function, std::string(what) + " is NULL");
}

std::string textArgument(const char* text, std::size_t length, const char* function) {
  if (!text) {
    // Null with length 0 counts as the empty text.
    if (length == 0) return std::string();
    throw refusal(ResultCode::kMisuse, function, "the text is NULL with a length of " + std::to_string(length));
  }
  return std::string(text, length);
}

char* newText(const std::string& text, std::size_t* resultLength) {
  // Must be malloc, since corvant_free calls free. "abc" takes 4 bytes with its NUL, and
  // *resultLength becomes 3.
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, text.c_str(), text.size() + 1);
  if (resultLength) *resultLength = text.size();
  return copy;
}

}  // namespace capi
}  // namespace CorvantSpace

using namespace CorvantSpace;

extern "C" {

const char* corvant_last_error(void) {
  const capi::LastFailure& failure = capi::lastFailure();
  // The pointer refers to this thread's record, so copy the text before another call on the thread
  // can fail and overwrite it.
  return failure.messageLost ? capi::kLostMessage : failure.message.c_str();
}

int32_t corvant_last_error_code(void) { return capi::lastFailure().code; }

void corvant_free(void* memory) { std::free(memory); }

int32_t corvant_abi_version(void) { return CORVANT_ABI_VERSION; }

const char* corvant_version(void) { return CORVANT_LIBRARY_VERSION; }

}  // extern "C"
