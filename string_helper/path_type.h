// pathType's answer and echo for what a status call found, shared by
// StringHelper::pathType (the system's narrow path) and corvant_path_type
// (a UTF-8 path).
//
// Internal to corvant_basicdata.
#ifndef CORVANT_STRING_HELPER_PATH_TYPE_H
#define CORVANT_STRING_HELPER_PATH_TYPE_H

namespace CorvantSpace {
namespace internal {

// 0 directory, 1 regular file, -1 another object, -2 when `examined` is
// false (the status call failed); writes the line naming it and a newline
// to std::cout, flushed. `typeBits` as platform::fileTypeBits gives them.
int pathTypeAnswer(bool examined, unsigned typeBits);

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_PATH_TYPE_H
