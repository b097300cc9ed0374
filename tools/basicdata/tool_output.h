// What the basicdata tool says and how it ends: exit statuses, messages on
// standard error, and checked writes to standard output.
#ifndef CORVANT_TOOLS_BASICDATA_TOOL_OUTPUT_H
#define CORVANT_TOOLS_BASICDATA_TOOL_OUTPUT_H

#include <string>

namespace CorvantSpace {
namespace tool {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;   // the database failed, or nothing is stored to read
constexpr int kExitBadInput = 2;  // bad input: nothing was changed
constexpr int kExitCheckFailed = 3;  // check: a rule of severity error failed

// Writes "basicdata: MESSAGE" and a line feed to standard error; answers
// `status`, so that a command can `return fail(kExitBadInput, "...")`.
[[nodiscard]] int fail(int status, const std::string& message);

// Writes "basicdata: MESSAGE" and a line feed to standard error, as a note
// that does not end the command.
void note(const std::string& message);

// Writes `text` to standard output and flushes it; false when that fails (a
// closed pipe, a full disk).
[[nodiscard]] bool writeStdout(const std::string& text);

// writeStdout, answering kExitOk, or kExitFailure after saying so.
[[nodiscard]] int printOrFail(const std::string& text);

// A file name as messages and pages show it: its valid UTF-8 as it is, and
// every byte of a control character (C0, DEL, C1) or of invalid UTF-8 as
// \xHH, so that a name can neither start a line of its own nor make a page
// invalid UTF-8.
std::string shownName(const std::string& name);

// `message` with every occurrence of `name` written as shownName(name):
// for the framework's messages, which name the file as they were given it.
std::string withShownName(std::string message, const std::string& name);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_TOOL_OUTPUT_H
