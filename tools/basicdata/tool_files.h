// The files that basicdata reads and writes besides the database: whole
// files in and out, "-" for standard input and output, and the system's
// reason in words when that fails.
#ifndef CORVANT_TOOLS_BASICDATA_TOOL_FILES_H
#define CORVANT_TOOLS_BASICDATA_TOOL_FILES_H

#include <string>

namespace CorvantSpace {
namespace tool {

// The name that means standard input (as a file to read) or standard output
// (as a file to write).
constexpr const char* kStandardStream = "-";

// The system's reason for `errorNumber` (an errno value) in a few words:
// "no such file", "permission denied", "it is a folder", ...
std::string systemReason(int errorNumber);

// Reads all of `file` ("-": standard input) into `text`. On failure answers
// false with "cannot read FILE: REASON" in `error`.
bool readWholeFile(const std::string& file, std::string& text, std::string& error);

// Writes `text` to `file` ("-": standard output), replacing what it held. On
// failure answers false with "cannot write FILE: REASON" in `error`.
bool writeWholeFile(const std::string& file, const std::string& text, std::string& error);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_TOOL_FILES_H
