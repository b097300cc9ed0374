/*
 * Moves whole texts between memory and files or the standard streams, and turns sizes and system
 * errors into words and back. Reading checks the size up front where the file has one and again
 * while the bytes arrive. Writing picks one of three paths: standard output, a stream for what is
 * not a regular file, or a temporary file renamed over the target. Each failure ends as an errno
 * value that systemReason puts into words. Since errno is read through lastError, it has to be
 * cleared before the calls it is to explain.
 */
#include "tools/basicdata/tool_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "common/ascii.h"
#include "framework/failure.h"
#include "tools/basicdata/file_names.h"
#include "tools/basicdata/tool_output.h"

namespace CorvantSpace {
namespace tool {
namespace {

namespace fs = std::filesystem;

// The result of fclose is dropped here, so a writer that must know whether the close succeeded
// releases the handle and closes the file itself. A null handle never reaches this.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// A failed lookup counts as not a folder; the caller then goes on to open the file and reports the
// reason from there.
bool isFolder(const std::string& file) {
  std::error_code ec;
  return std::filesystem::is_directory(fileNamed(file), ec);
}

// errno after a failed call, or `fallback` when the call set none.
int lastError(int fallback) { return errno != 0 ? errno : fallback; }

}  // namespace

std::string systemReason(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return "no such file";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "it is a folder";
    case ENOTDIR:
      return "a part of the path is not a folder";
    case ENOSPC:
      return "the disk is full";
    case EROFS:
      return "the file system is read-only";
    case ENAMETOOLONG:
      return "the name is too long";
    default:
      break;
  }
  // The first letter is lowered because the reason follows a colon in the middle of a message.
  std::string reason = std::strerror(errorNumber);
  if (!reason.empty()) reason[0] = internal::asciiToLower(reason[0]);
  return reason;
}

std::string sizeText(std::uint64_t bytes) {
  static const char* const kUnits[] = {"GiB", "MiB", "KiB"};
  for (int i = 0; i < 3; ++i) {
    // Tries GiB, MiB, then KiB, and takes the first unit that divides the size exactly, so nothing
    // is rounded: 16777216 gives "16 MiB", but 1536 is not a multiple of 1024 and stays "1536
    // bytes".
    const std::uint64_t unit = std::uint64_t{1} << (10 * (3 - i));
    if (bytes >= unit && bytes % unit == 0) return std::to_string(bytes / unit) + " " + kUnits[i];
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

bool parseSize(const std::string& text, std::uint64_t& bytes) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 15) return false;
  // Everything after the digits must be a known suffix, so "16 M" and "16m" are refused. `bytes`
  // is written only on success.
  const std::string suffix = text.substr(digits);
  int shift = 0;
  if (suffix == "K" || suffix == "KiB") {
    shift = 10;
  } else if (suffix == "M" || suffix == "MiB") {
    shift = 20;
  } else if (suffix == "G" || suffix == "GiB") {
    shift = 30;
  } else if (!suffix.empty()) {
    return false;
  }
  // "16M" has two digits and a shift of 20, which gives 16777216.
  bytes = std::stoull(text.substr(0, digits)) << shift;
  return true;
}

bool readWholeFile(const std::string& file, std::string& text, std::string& error, std::uint64_t maxBytes) {
  const bool standardInput = file == kStandardStream;
  const std::string shown = standardInput ? "standard input" : shownName(file);
  const std::string action = "cannot read " + shown;
  const std::string tooLarge = internal::failureText(
      action, "it is larger than the limit of " + sizeText(maxBytes) + " (--max-size SIZE to change it)");
  // On POSIX a folder can be opened for reading and fails only at the first read, so it is refused
  // before the open.
  if (!standardInput && isFolder(file)) {
    error = internal::failureText(action, systemReason(EISDIR));
    return false;
  }
  std::error_code ec;
  // On an error file_size returns the largest value of its type, which would pass for too large;
  // `!ec` keeps that case out and leaves the open to report the reason.
  if (!standardInput && fs::is_regular_file(fileNamed(file), ec) && fs::file_size(fileNamed(file), ec) > maxBytes &&
      !ec) {
    error = tooLarge;
    return false;
  }
  errno = 0;
  FileHandle owned(standardInput ? nullptr : openFile(file, "rb"));
  std::FILE* in = standardInput ? stdin : owned.get();
  if (in == nullptr) {
    error = internal::failureText(action, systemReason(lastError(ENOENT)));
    return false;
  }
  text.clear();
  char buffer[16384];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    // Checked before the append, so `text` never grows beyond the limit; exactly `maxBytes` bytes
    // are still accepted. This also catches a regular file that grew after its size was taken.
    if (text.size() + got > maxBytes) {
      error = tooLarge;
      return false;
    }
    text.append(buffer, got);
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart. After a failure
  // here `text` keeps the part already read.
  if (std::ferror(in)) {
    error = internal::failureText(action, systemReason(lastError(EIO)));
    return false;
  }
  return true;
}

namespace {

// A name for a file beside `target` that nobody else uses: the target's
// name, ".part", the process and a counter.
std::string temporaryBeside(const std::string& target) {
  // The number is random, below 1000000, and the counter grows with each call in this process:
  // "out.json" may become "out.json.4821-1.part".
  static unsigned counter = 0;
  std::random_device random;
  return target + "." + std::to_string(random() % 1000000u) + "-" + std::to_string(++counter) + ".part";
}

}  // namespace

bool writeWholeFile(const std::string& file, const std::string& text, std::string& error) {
  const bool standardOutput = file == kStandardStream;
  const std::string shown = standardOutput ? "standard output" : shownName(file);
  // Always returns false, so that `ok || failed(...)` both sets `error` and gives the result.
  auto failed = [&](int reason) {
    error = internal::failureText("cannot write " + shown, systemReason(reason));
    return false;
  };
  if (standardOutput) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // fwrite may only fill the buffer, so a full disk can first show in fflush. The flush stands
    // first so that it also runs after a short write.
    return (std::fflush(stdout) == 0 && written) || failed(lastError(EIO));
  }
  std::error_code ec;
  const fs::path target = fileNamed(file);
  const fs::file_status status = fs::status(target, ec);
  if (fs::is_directory(status)) return failed(EISDIR);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // A device or a FIFO (/dev/null, a pipe) is written as a stream: there
    // is no file to replace.
    errno = 0;
    FileHandle out(openFile(file, "wb"));
    if (!out) return failed(lastError(EIO));
    const bool written = std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
    const bool flushed = std::fflush(out.get()) == 0;
    // release() gives up ownership before fclose, or the handle would close the file a second
    // time. When an earlier step failed, the handle still owns the file and closes it on return.
    return (written && flushed && std::fclose(out.release()) == 0) || failed(lastError(EIO));
  }
  // A regular file is replaced only when the new one is complete: written
  // beside it (same folder, same file system), flushed to the disk, then
  // renamed over it. A link is followed to the file it names.
  std::string destination = file;
  // Renaming over the link would replace the link itself, so the file it names becomes the
  // destination. A link whose target does not exist fails in canonical and is not written through.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    const fs::path resolved = fs::canonical(target, ec);
    if (ec) return failed(ENOENT);
    destination = resolved.u8string();
  }
  const std::string temporary = temporaryBeside(destination);
  errno = 0;
  FileHandle out(openFile(temporary, "wb"));
  if (!out) return failed(lastError(EIO));
  bool written = std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
  written = std::fflush(out.get()) == 0 && written;
  written = written && syncToDisk(out.get());
  // Taken before fclose, which can change errno.
  const int writeError = lastError(EIO);
  // The file is closed whatever happened before, and ahead of the rename and the removal, since
  // Windows may refuse both on an open file.
  written = std::fclose(out.release()) == 0 && written;
  // The rename brings the temporary file's own permissions along, so the old file's are copied
  // first. A failure to copy them does not stop the write, because the rename sets `ec` anew.
  if (written && fs::exists(status)) {
    fs::permissions(fileNamed(temporary), fs::status(fileNamed(destination), ec).permissions(), ec);
  }
  if (written) {
    fs::rename(fileNamed(temporary), fileNamed(destination), ec);
    if (!ec) return true;
  }
  const int reason = ec ? ec.value() : writeError;
  std::error_code ignored;
  fs::remove(fileNamed(temporary), ignored);
  return failed(reason);
}

}  // namespace tool
}  // namespace CorvantSpace
