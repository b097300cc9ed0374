// The files that basicdata reads and writes besides the database: whole
// files in and out, "-" for standard input and output, and the system's
// reason in words when that fails.
#ifndef CORVANT_TOOLS_BASICDATA_TOOL_FILES_H
#define CORVANT_TOOLS_BASICDATA_TOOL_FILES_H

#include <cstdint>
#include <string>

namespace CorvantSpace {
namespace tool {

// The name that means standard input (as a file to read) or standard output
// (as a file to write).
constexpr const char* kStandardStream = "-";

// The system's reason for `errorNumber` (an errno value) in a few words:
// "no such file", "permission denied", "it is a folder", ...
std::string systemReason(int errorNumber);

// Reads all of `file` ("-": standard input) into `text`, refusing a file
// of more than `maxBytes` before reading it whole: a regular file by its
// size, anything else (a pipe, a device such as /dev/zero) once that many
// bytes have come. On failure answers false with "cannot read FILE:
// REASON" in `error`.
[[nodiscard]] bool readWholeFile(const std::string& file, std::string& text, std::string& error, std::uint64_t maxBytes);

// The text of a size in bytes for messages: "16 MiB", "1536 bytes".
std::string sizeText(std::uint64_t bytes);

// Reads a size: a whole number of bytes, or of KiB, MiB, GiB with the
// suffix K, M, G (KiB, MiB, GiB). False when `text` is none of these.
[[nodiscard]] bool parseSize(const std::string& text, std::uint64_t& bytes);

// Writes `text` to `file` ("-": standard output), replacing what it held. A
// regular file (or a new one) is replaced only when the new text is whole:
// it is written to a file beside it and renamed over it, so that a full
// disk or a crash leaves the old file as it was. A device or a FIFO is
// written as a stream. On failure answers false with "cannot write FILE:
// REASON" in `error`.
[[nodiscard]] bool writeWholeFile(const std::string& file, const std::string& text, std::string& error);

}  // namespace tool
}  // namespace CorvantSpace

#endif  // CORVANT_TOOLS_BASICDATA_TOOL_FILES_H
