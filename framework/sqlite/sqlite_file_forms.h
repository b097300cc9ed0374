// The forms of SQLite's own files, as far as the store must know them
// before it lets SQLite open a file: the database header, the log (-wal)
// and the rollback journal (-journal).
//
// Internal to the persistence framework. Nothing here writes.
#ifndef CORVANT_FRAMEWORK_SQLITE_SQLITE_FILE_FORMS_H
#define CORVANT_FRAMEWORK_SQLITE_SQLITE_FILE_FORMS_H

#include <cstdint>
#include <string>

namespace CorvantSpace {
namespace internal {
namespace sqlite_files {

// Bytes of the database header that the store looks at.
constexpr std::size_t kHeaderBytes = 100;
// The smallest page, and so the smallest database that is not empty.
constexpr std::uint64_t kSmallestPage = 512;

// Whether `bytes` begin with the 16 bytes that every database begins with.
bool beginsWithDatabaseHeader(const std::string& bytes);
// Whether the header `bytes` (at least 20 of them) say the file is in WAL
// mode (its read and write versions 2).
bool headerSaysWal(const std::string& bytes);

// Whether the log at `logPath` belongs to a database whose first page is
// being rewritten: it is SQLite's (magic and header checksum), the file's
// `fileSize` is a whole number of its pages, and it holds, in frames whose
// checksums hold up to a commit, a copy of page 1 that begins with the
// database header, which SQLite reads instead of the file's own page 1.
bool logRestoresFirstPage(const std::string& logPath, std::uint64_t fileSize);

// Whether the rollback journal at `journalPath` belongs to a database whose
// first page is being rewritten: it is SQLite's (magic, sector and page
// sizes of the forms SQLite writes), the file's `fileSize` is a whole
// number of its pages, and it either holds the original page 1, beginning
// with the database header, or records a database of no pages (a file
// being made, which rolling back empties).
bool journalRestoresFirstPage(const std::string& journalPath, std::uint64_t fileSize);

}  // namespace sqlite_files
}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_FRAMEWORK_SQLITE_SQLITE_FILE_FORMS_H
