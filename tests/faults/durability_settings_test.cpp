// The durability the README promises, as the file system sees it: the
// library's connection keeps the file in WAL mode with synchronous=NORMAL.
// A counting VFS over the default one, registered as the default for this
// process (the library and this test share the system's SQLite), sees every
// sync: with NORMAL a commit writes the WAL without a sync and a checkpoint
// syncs; OFF never syncs, FULL syncs the WAL on every commit.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <string>

#include "tests/faults/fault_support.h"
#include "tests/test_support/TempDir.h"

using namespace CorvantSpace::testing;

namespace {

std::atomic<int> g_walSyncs{0};
std::atomic<int> g_mainSyncs{0};
sqlite3_vfs* g_base = nullptr;

// A file of the counting VFS: the base VFS's file follows this header in
// the same allocation.
struct CountingFile {
  sqlite3_file base;
  int openFlags;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

CountingFile* counting(sqlite3_file* f) { return reinterpret_cast<CountingFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return counting(f)->real(); }

int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), p, n, at); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  return real(f)->pMethods->xWrite(real(f), p, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int xSync(sqlite3_file* f, int flags) {
  if (counting(f)->openFlags & SQLITE_OPEN_WAL) ++g_walSyncs;
  if (counting(f)->openFlags & SQLITE_OPEN_MAIN_DB) ++g_mainSyncs;
  return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return real(f)->pMethods->xFetch(real(f), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); }

const sqlite3_io_methods kCountingMethods = {
    3,         xClose,       xRead,        xWrite,     xTruncate,   xSync,      xFileSize,
    xLock,     xUnlock,      xCheckReservedLock,       xFileControl, xSectorSize, xDeviceCharacteristics,
    xShmMap,   xShmLock,     xShmBarrier,  xShmUnmap,  xFetch,      xUnfetch,
};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  CountingFile* file = counting(f);
  file->base.pMethods = nullptr;
  file->openFlags = flags;
  const int rc = g_base->xOpen(g_base, name, file->real(), flags, outFlags);
  // The base file's methods decide whether a close is owed; a file that did
  // not open has none and needs none.
  if (file->real()->pMethods) file->base.pMethods = &kCountingMethods;
  return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_base->xDelete(g_base, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_base->xAccess(g_base, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_base->xFullPathname(g_base, name, n, out);
}
int xRandomness(sqlite3_vfs*, int n, char* out) { return g_base->xRandomness(g_base, n, out); }
int xSleep(sqlite3_vfs*, int us) { return g_base->xSleep(g_base, us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return g_base->xCurrentTime(g_base, out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) { return g_base->xGetLastError(g_base, n, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_base->xCurrentTimeInt64(g_base, out); }

sqlite3_vfs g_countingVfs;

class DurabilitySettings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_base = sqlite3_vfs_find(nullptr);
    ASSERT_NE(g_base, nullptr);
    std::memset(&g_countingVfs, 0, sizeof g_countingVfs);
    g_countingVfs.iVersion = 2;
    g_countingVfs.szOsFile = static_cast<int>(sizeof(CountingFile)) + g_base->szOsFile;
    g_countingVfs.mxPathname = g_base->mxPathname;
    g_countingVfs.zName = "corvant-counting";
    g_countingVfs.xOpen = xOpen;
    g_countingVfs.xDelete = xDelete;
    g_countingVfs.xAccess = xAccess;
    g_countingVfs.xFullPathname = xFullPathname;
    g_countingVfs.xRandomness = xRandomness;
    g_countingVfs.xSleep = xSleep;
    g_countingVfs.xCurrentTime = xCurrentTime;
    g_countingVfs.xGetLastError = xGetLastError;
    g_countingVfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    ASSERT_EQ(sqlite3_vfs_register(&g_countingVfs, 1), SQLITE_OK);
  }
  static void TearDownTestSuite() {
    sqlite3_vfs_unregister(&g_countingVfs);
    sqlite3_vfs_register(g_base, 1);
  }
};

TEST_F(DurabilitySettings, WalWithCommitsUnsyncedAndCheckpointsSynced) {
  ASSERT_EQ(sqlite3_vfs_find(nullptr), &g_countingVfs);
  CorvantSpace::testing::TempDir dir;
  const std::string path = dir.file("ship.db");
  ASSERT_TRUE(idm().open(path).ok());

  BasicDataDAO d;
  stampValues(d, 1);
  ASSERT_TRUE(d.save(0).ok());  // creates the table: the first commit, after which the file goes to WAL
  stampValues(d, 2);
  ASSERT_TRUE(d.save(0).ok());  // starts the log, whose header is synced once
  g_walSyncs = 0;
  g_mainSyncs = 0;
  const int kSaves = 20;
  for (int stamp = 3; stamp < 3 + kSaves; ++stamp) {
    stampValues(d, stamp);
    ASSERT_TRUE(d.save(0).ok());
  }
  // NORMAL: a commit in WAL mode is written, not synced (FULL would sync
  // the WAL once per commit).
  EXPECT_EQ(g_walSyncs.load(), 0) << "the WAL was synced on commits: synchronous is not NORMAL";
  {
    RawDb raw(path);
    EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "wal");
  }
  // Closing checkpoints the WAL into the file, and NORMAL syncs both (OFF
  // would sync nothing at all).
  ASSERT_TRUE(idm().close().ok());
  EXPECT_GT(g_walSyncs.load() + g_mainSyncs.load(), 0) << "the checkpoint synced nothing: synchronous is OFF";
  EXPECT_EQ(inspect(path).stamp, 2 + kSaves);
}

}  // namespace
