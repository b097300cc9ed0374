/*
 * Judges from raw bytes whether a file begins as a SQLite database and whether a write-ahead log
 * or a rollback journal holds a usable first page for it. The two header tests work on bytes the
 * caller has already read. The two restore tests read the log or journal themselves, check its
 * header and page size against the database's file size, then walk its frames or records looking
 * for page 1. Nothing is written, and a failed or short read answers false.
 */
#include "framework/sqlite/sqlite_file_forms.h"

#include <cstring>

#include "framework/platform/file_system.h"

namespace CorvantSpace {
namespace internal {
namespace sqlite_files {

namespace {

constexpr char kDatabaseHeader[16] = "SQLite format 3";  // with its NUL, 16 bytes

// Each byte is widened before the shift: a byte of 0x80 or more, promoted to int, would overflow
// when shifted by 24.
std::uint32_t bigEndian32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

std::uint32_t littleEndian32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[0]);
}

const unsigned char* bytesOf(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// A power of two shares no bit with its predecessor: 4096 & 4095 is 0, while 1000 & 999 is 992.
bool isPageSize(std::uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The log's running checksum over `size` bytes (a multiple of 8), in the
// byte order its magic names.
void addLogChecksum(bool bigEndian, const unsigned char* data, std::size_t size, std::uint32_t sum[2]) {
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const std::uint32_t x0 = bigEndian ? bigEndian32(data + i) : littleEndian32(data + i);
    const std::uint32_t x1 = bigEndian ? bigEndian32(data + i + 4) : littleEndian32(data + i + 4);
    // The order matters, as the second sum takes in the first one already updated: from {0, 0},
    // the words 1 and 2 give {1, 3}. Overflow wraps modulo 2^32.
    sum[0] += x0 + sum[1];
    sum[1] += x1 + sum[0];
  }
}

}  // namespace

bool beginsWithDatabaseHeader(const std::string& bytes) {
  return bytes.size() >= sizeof kDatabaseHeader && std::memcmp(bytes.data(), kDatabaseHeader, sizeof kDatabaseHeader) == 0;
}

bool headerSaysWal(const std::string& bytes) { return bytes.size() >= 20 && bytes[18] == 2 && bytes[19] == 2; }

bool logRestoresFirstPage(const std::string& logPath, std::uint64_t fileSize) {
  constexpr std::size_t kLogHeader = 32;
  constexpr std::size_t kFrameHeader = 24;
  std::string header;
  if (!platform::readFileBytes(logPath, 0, kLogHeader, header) || header.size() != kLogHeader) return false;
  const unsigned char* h = bytesOf(header);
  const std::uint32_t magic = bigEndian32(h);
  if (magic != 0x377f0682u && magic != 0x377f0683u) return false;
  const bool bigEndian = (magic & 1u) != 0;
  const std::uint32_t pageSize = bigEndian32(h + 8);
  if (!isPageSize(pageSize) || fileSize == 0 || fileSize % pageSize != 0) return false;
  std::uint32_t sum[2] = {0, 0};
  // These sums carry on into the frames, so a frame matches only when the header and every frame
  // before it are intact.
  addLogChecksum(bigEndian, h, 24, sum);
  if (sum[0] != bigEndian32(h + 24) || sum[1] != bigEndian32(h + 28)) return false;

  bool firstPageSeen = false;
  std::string frame;
  for (std::uint64_t at = kLogHeader;; at += kFrameHeader + pageSize) {
    if (!platform::readFileBytes(logPath, at, kFrameHeader + pageSize, frame) ||
        frame.size() != kFrameHeader + pageSize) {
      return false;
    }
    const unsigned char* f = bytesOf(frame);
    if (std::memcmp(f + 8, h + 16, 8) != 0) return false;  // salts of another generation
    // Only the page number and commit field are summed from the frame header; the salts and the
    // stored checksum are left out.
    addLogChecksum(bigEndian, f, 8, sum);
    addLogChecksum(bigEndian, f + kFrameHeader, pageSize, sum);
    if (sum[0] != bigEndian32(f + 16) || sum[1] != bigEndian32(f + 20)) return false;
    if (bigEndian32(f) == 1 && beginsWithDatabaseHeader(frame.substr(kFrameHeader, sizeof kDatabaseHeader))) {
      firstPageSeen = true;
    }
    // Page 1 counts only once a commit frame is reached, be it the same frame or a later one.
    if (bigEndian32(f + 4) != 0 && firstPageSeen) return true;  // a commit frame
  }
}

bool journalRestoresFirstPage(const std::string& journalPath, std::uint64_t fileSize) {
  static const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  std::string header;
  if (!platform::readFileBytes(journalPath, 0, 28, header) || header.size() != 28) return false;
  const unsigned char* h = bytesOf(header);
  if (std::memcmp(h, kJournalMagic, sizeof kJournalMagic) != 0) return false;
  const std::uint32_t records = bigEndian32(h + 8);
  const std::uint32_t originalPages = bigEndian32(h + 16);
  const std::uint32_t sectorSize = bigEndian32(h + 20);
  const std::uint32_t pageSize = bigEndian32(h + 24);
  if (!isPageSize(pageSize) || sectorSize < 32 || sectorSize > 65536 || (sectorSize & (sectorSize - 1)) != 0) {
    return false;
  }
  if (fileSize == 0 || fileSize % pageSize != 0) return false;
  // The database had no pages before the transaction, so there is no page 1 to look for.
  if (originalPages == 0) return true;
  std::uint64_t journalSize = 0;
  if (!platform::fileSizeOf(journalPath, journalSize) || journalSize < sectorSize) return false;
  const std::uint64_t recordSize = 4 + static_cast<std::uint64_t>(pageSize) + 4;
  // The size test above keeps this subtraction from wrapping. With 512-byte sectors and 4096-byte
  // pages, a journal of 8720 bytes holds (8720 - 512) / 4104 = 2 records.
  std::uint64_t count = (journalSize - sectorSize) / recordSize;
  // A header count of 0 or all ones leaves the count to the file size; any other can only lower
  // it.
  if (records != 0 && records != 0xffffffffu && records < count) count = records;
  std::string record;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!platform::readFileBytes(journalPath, sectorSize + i * recordSize, 4 + sizeof kDatabaseHeader, record) ||
        record.size() != 4 + sizeof kDatabaseHeader) {
      return false;
    }
    if (bigEndian32(bytesOf(record)) == 1) return beginsWithDatabaseHeader(record.substr(4));
  }
  return false;
}

}  // namespace sqlite_files
}  // namespace internal
}  // namespace CorvantSpace
