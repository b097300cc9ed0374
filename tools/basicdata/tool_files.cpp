/*
 * Reads and writes whole files through C streams, with "-" standing for the standard ones. Both
 * directions refuse folders first, clear errno, open the file and turn any failure into one
 * message through systemReason. An owning handle closes named files on every path, while the
 * standard streams are never owned and stay open.
 */
#include "tools/basicdata/tool_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "common/ascii.h"
#include "tools/basicdata/file_names.h"

namespace CorvantSpace {
namespace tool {
namespace {

// unique_ptr does not call its deleter on null, so fclose never sees the null handle of a standard
// stream or a failed open.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

bool isFolder(const std::string& file) {
  // The error_code form does not throw; a path that cannot be examined counts as no folder, and
  // opening it then gives the reason.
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
  std::string reason = std::strerror(errorNumber);
  if (!reason.empty()) reason[0] = internal::asciiToLower(reason[0]);
  return reason;
}

bool readWholeFile(const std::string& file, std::string& text, std::string& error) {
  const bool standardInput = file == kStandardStream;
  const std::string shown = standardInput ? "standard input" : file;
  // On POSIX systems a folder can be opened for reading and fails only at the first read, so it is
  // caught here.
  if (!standardInput && isFolder(file)) {
    error = "cannot read " + shown + ": " + systemReason(EISDIR);
    return false;
  }
  errno = 0;
  FileHandle owned(standardInput ? nullptr : openFile(file, "rb"));
  std::FILE* in = standardInput ? stdin : owned.get();
  if (in == nullptr) {
    error = "cannot read " + shown + ": " + systemReason(lastError(ENOENT));
    return false;
  }
  // The old text survives a failed open, but a read error later leaves the part read so far.
  text.clear();
  char buffer[16384];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
  if (std::ferror(in)) {
    error = "cannot read " + shown + ": " + systemReason(lastError(EIO));
    return false;
  }
  return true;
}

bool writeWholeFile(const std::string& file, const std::string& text, std::string& error) {
  const bool standardOutput = file == kStandardStream;
  const std::string shown = standardOutput ? "standard output" : file;
  if (!standardOutput && isFolder(file)) {
    error = "cannot write " + shown + ": " + systemReason(EISDIR);
    return false;
  }
  errno = 0;
  FileHandle owned(standardOutput ? nullptr : openFile(file, "wb"));
  std::FILE* out = standardOutput ? stdout : owned.get();
  if (out == nullptr) {
    error = "cannot write " + shown + ": " + systemReason(lastError(EIO));
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const bool flushed = std::fflush(out) == 0;
  bool closed = true;
  // Closing can report a write error that earlier calls missed, so its result counts. release()
  // gives up ownership first, or the handle would close the file twice.
  if (!standardOutput) closed = std::fclose(owned.release()) == 0;
  if (!written || !flushed || !closed) {
    error = "cannot write " + shown + ": " + systemReason(lastError(EIO));
    return false;
  }
  return true;
}

}  // namespace tool
}  // namespace CorvantSpace
