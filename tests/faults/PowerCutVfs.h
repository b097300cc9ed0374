// A test VFS over the default one that can "cut the power".
//
// Every write, truncation and sync that SQLite makes to a named file (the
// database, its log, a rollback journal) passes through to the real file, and
// is also recorded: per file, the image as of its last sync, and the
// operations made since. A sync makes the pending operations of that file
// part of its image; the real fsync is skipped, since the disk here is a model.
//
// When armed, the power fails at a chosen operation: that operation does not
// complete, and every later read, write, sync, truncation, deletion and open
// fails with an I/O error, so the connection can only be closed. powerOn()
// then writes what a disk could hold after the cut: each file's synced image
// with each pending operation, in order, either lost, done, or torn (sector by
// sector: new bytes, old bytes, or garbage). The shared-memory index (-shm)
// lives in memory and is removed. Creating and deleting a file are taken as
// durable at once (as SQLite's own crash tests take them).
//
// Registered as the default VFS, it is what the library's connections use.
// One instance per process; single-threaded use (the tests save from one
// thread), guarded by a mutex all the same.
#ifndef CORVANT_TESTS_FAULTS_POWERCUTVFS_H
#define CORVANT_TESTS_FAULTS_POWERCUTVFS_H

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace CorvantSpace {
namespace testing {

class PowerCutVfs {
 public:
  // What powerOn() did with the pending operations.
  struct Outcome {
    long lost = 0;
    long done = 0;
    long torn = 0;
  };

  // Installs the VFS as the process's default, over the default it finds.
  static PowerCutVfs& install() {
    static PowerCutVfs* vfs = new PowerCutVfs();  // lives as long as SQLite may call it
    return *vfs;
  }

  // The name of the VFS underneath, for clients that must not go through
  // this one.
  const char* baseName() const { return m_base->zName; }

  // The power fails at the `n`-th write, truncation or sync from now (n >= 1).
  void cutAtOperation(long n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arm = Arm::kOperation;
    m_countdown = n;
  }
  // The power fails at the `n`-th operation counted from the next sync, which
  // is operation 1 (so n = 1 fails the sync itself).
  void cutInNextSync(long n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arm = Arm::kAfterSync;
    m_syncSeen = false;
    m_countdown = n;
  }
  void disarm() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arm = Arm::kNone;
  }
  // Fail now, between operations.
  void cutNow() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arm = Arm::kNone;
    m_down = true;
  }
  bool powerIsDown() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_down;
  }
  // Completed syncs so far, all files together.
  long syncs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_syncs;
  }
  // When set, the VFS answers "PRAGMA synchronous=..." itself and so leaves
  // the connection at SQLite's default, FULL: a way to measure FULL against
  // a library that asks for NORMAL.
  void keepDefaultSynchronous(bool keep) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keepDefaultSynchronous = keep;
  }
  // How many "PRAGMA synchronous" the VFS has answered itself.
  long synchronousPragmasAnswered() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pragmasAnswered;
  }

  // After a cut, with every connection closed: writes to each file what the
  // disk holds when the power comes back, and takes that as synced.
  Outcome powerOn(std::mt19937_64& random) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Outcome outcome;
    for (auto& entry : m_files) {
      FileState& file = entry.second;
      std::string image = file.synced;
      for (const Operation& op : file.pending) {
        const unsigned fate = static_cast<unsigned>(random() % 4);
        if (op.truncate) {
          if (fate < 2) {
            ++outcome.lost;
          } else {
            image.resize(static_cast<std::size_t>(op.offset));
            ++outcome.done;
          }
          continue;
        }
        if (fate == 0) {
          ++outcome.lost;
          continue;
        }
        if (fate == 1) {
          place(image, op.offset, op.data.data(), op.data.size());
          ++outcome.done;
          continue;
        }
        // Torn: sector by sector, new bytes, old bytes or garbage.
        ++outcome.torn;
        const std::size_t sector = file.sectorSize > 0 ? static_cast<std::size_t>(file.sectorSize) : 512;
        std::size_t at = 0;
        while (at < op.data.size()) {
          const std::size_t offset = static_cast<std::size_t>(op.offset) + at;
          std::size_t piece = sector - offset % sector;
          if (piece > op.data.size() - at) piece = op.data.size() - at;
          const unsigned kind = static_cast<unsigned>(random() % 20);
          if (kind < 9) {
            place(image, static_cast<sqlite3_int64>(offset), op.data.data() + at, piece);
          } else if (kind < 18) {
            if (image.size() < offset + piece) image.resize(offset + piece, '\0');
          } else {
            std::string garbage(piece, '\0');
            for (char& c : garbage) c = static_cast<char>(random());
            place(image, static_cast<sqlite3_int64>(offset), garbage.data(), piece);
          }
          at += piece;
        }
      }
      writeWholeFile(entry.first, image);
      if (file.isLog) ::unlink((entry.first.substr(0, entry.first.size() - 4) + "-shm").c_str());
      file.synced = std::move(image);
      file.pending.clear();
    }
    m_down = false;
    m_arm = Arm::kNone;
    return outcome;
  }

  // Forgets every file (for a new, empty folder).
  void forgetFiles() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files.clear();
  }

 private:
  enum class Arm { kNone, kOperation, kAfterSync };

  struct Operation {
    bool truncate = false;
    sqlite3_int64 offset = 0;  // the new size of a truncation
    std::string data;
  };
  struct FileState {
    std::string synced;
    std::vector<Operation> pending;
    int sectorSize = 0;
    bool isLog = false;
  };
  struct File {
    sqlite3_file base;
    PowerCutVfs* vfs;
    FileState* state;  // null for files without a name (temporary files)
    std::string path;
    sqlite3_file* real;  // the base VFS's file, allocated right after this
  };

  PowerCutVfs() : m_base(sqlite3_vfs_find(nullptr)) {
    std::memset(&m_vfs, 0, sizeof m_vfs);
    m_vfs.iVersion = 1;
    m_vfs.szOsFile = static_cast<int>(sizeof(File)) + m_base->szOsFile;
    m_vfs.mxPathname = m_base->mxPathname;
    m_vfs.zName = "power-cut";
    m_vfs.pAppData = this;
    m_vfs.xOpen = &PowerCutVfs::open;
    m_vfs.xDelete = &PowerCutVfs::remove;
    m_vfs.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
      return self(v).m_base->xAccess(self(v).m_base, name, flags, out);
    };
    m_vfs.xFullPathname = [](sqlite3_vfs* v, const char* name, int n, char* out) {
      return self(v).m_base->xFullPathname(self(v).m_base, name, n, out);
    };
    m_vfs.xDlOpen = [](sqlite3_vfs* v, const char* name) { return self(v).m_base->xDlOpen(self(v).m_base, name); };
    m_vfs.xDlError = [](sqlite3_vfs* v, int n, char* out) { self(v).m_base->xDlError(self(v).m_base, n, out); };
    m_vfs.xDlSym = [](sqlite3_vfs* v, void* handle, const char* symbol) {
      return self(v).m_base->xDlSym(self(v).m_base, handle, symbol);
    };
    m_vfs.xDlClose = [](sqlite3_vfs* v, void* handle) { self(v).m_base->xDlClose(self(v).m_base, handle); };
    m_vfs.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
      return self(v).m_base->xRandomness(self(v).m_base, n, out);
    };
    m_vfs.xSleep = [](sqlite3_vfs* v, int us) { return self(v).m_base->xSleep(self(v).m_base, us); };
    m_vfs.xCurrentTime = [](sqlite3_vfs* v, double* out) {
      return self(v).m_base->xCurrentTime(self(v).m_base, out);
    };
    m_vfs.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
      return self(v).m_base->xGetLastError ? self(v).m_base->xGetLastError(self(v).m_base, n, out) : 0;
    };

    std::memset(&m_methods, 0, sizeof m_methods);
    m_methods.iVersion = 2;  // no memory-mapped reads: every read and write is seen here
    m_methods.xClose = &PowerCutVfs::closeFile;
    m_methods.xRead = &PowerCutVfs::read;
    m_methods.xWrite = &PowerCutVfs::write;
    m_methods.xTruncate = &PowerCutVfs::truncate;
    m_methods.xSync = &PowerCutVfs::sync;
    m_methods.xFileSize = &PowerCutVfs::fileSize;
    m_methods.xLock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); };
    m_methods.xUnlock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); };
    m_methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return real(f)->pMethods->xCheckReservedLock(real(f), out);
    };
    m_methods.xFileControl = &PowerCutVfs::fileControl;
    m_methods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    m_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
      return real(f)->pMethods->xDeviceCharacteristics(real(f));
    };
    m_methods.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
      return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    };
    m_methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    };
    m_methods.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    m_methods.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
      return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
    };
    sqlite3_vfs_register(&m_vfs, 1);
  }

  static PowerCutVfs& self(sqlite3_vfs* v) { return *static_cast<PowerCutVfs*>(v->pAppData); }
  static File& file(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
  static sqlite3_file* real(sqlite3_file* f) { return file(f).real; }

  static void place(std::string& image, sqlite3_int64 offset, const char* bytes, std::size_t n) {
    const std::size_t at = static_cast<std::size_t>(offset);
    if (image.size() < at + n) image.resize(at + n, '\0');
    std::memcpy(&image[at], bytes, n);
  }

  static std::string readWholeFile(const std::string& path) {
    std::string content;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return content;
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
  }

  static void writeWholeFile(const std::string& path, const std::string& content) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    std::size_t at = 0;
    while (at < content.size()) {
      ssize_t n = ::write(fd, content.data() + at, content.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }

  // Counts one write, truncation or sync; false when the power is down, or
  // fails now.
  bool powerHolds(bool isSync) {
    if (m_down) return false;
    if (m_arm == Arm::kAfterSync && !m_syncSeen) {
      if (!isSync) return true;
      m_syncSeen = true;
    }
    if (m_arm != Arm::kNone && --m_countdown <= 0) {
      m_arm = Arm::kNone;
      m_down = true;
      return false;
    }
    return true;
  }

  static int open(sqlite3_vfs* v, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    PowerCutVfs& vfs = self(v);
    File& handle = file(f);
    handle.base.pMethods = nullptr;
    new (&handle.path) std::string();
    handle.vfs = &vfs;
    handle.state = nullptr;
    handle.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
    {
      std::lock_guard<std::mutex> lock(vfs.m_mutex);
      if (vfs.m_down) {
        handle.path.~basic_string();
        return SQLITE_IOERR;
      }
    }
    int rc = vfs.m_base->xOpen(vfs.m_base, name, handle.real, flags, outFlags);
    if (rc != SQLITE_OK) {
      handle.path.~basic_string();
      return rc;
    }
    if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL))) {
      std::lock_guard<std::mutex> lock(vfs.m_mutex);
      handle.path = name;
      auto found = vfs.m_files.find(handle.path);
      if (found == vfs.m_files.end()) {
        FileState state;
        state.synced = readWholeFile(handle.path);
        state.isLog = (flags & SQLITE_OPEN_WAL) != 0;
        found = vfs.m_files.emplace(handle.path, std::move(state)).first;
      }
      found->second.sectorSize = handle.real->pMethods->xSectorSize(handle.real);
      handle.state = &found->second;
    }
    handle.base.pMethods = &vfs.m_methods;
    return SQLITE_OK;
  }

  static int remove(sqlite3_vfs* v, const char* name, int syncDir) {
    PowerCutVfs& vfs = self(v);
    {
      std::lock_guard<std::mutex> lock(vfs.m_mutex);
      if (vfs.m_down) return SQLITE_IOERR_DELETE;
      vfs.m_files.erase(name);
    }
    return vfs.m_base->xDelete(vfs.m_base, name, syncDir);
  }

  static int closeFile(sqlite3_file* f) {
    File& handle = file(f);
    int rc = handle.real->pMethods ? handle.real->pMethods->xClose(handle.real) : SQLITE_OK;
    handle.path.~basic_string();
    return rc;
  }

  static int read(sqlite3_file* f, void* out, int n, sqlite3_int64 offset) {
    File& handle = file(f);
    {
      std::lock_guard<std::mutex> lock(handle.vfs->m_mutex);
      if (handle.vfs->m_down) return SQLITE_IOERR_READ;
    }
    return handle.real->pMethods->xRead(handle.real, out, n, offset);
  }

  static int write(sqlite3_file* f, const void* bytes, int n, sqlite3_int64 offset) {
    File& handle = file(f);
    PowerCutVfs& vfs = *handle.vfs;
    {
      std::lock_guard<std::mutex> lock(vfs.m_mutex);
      const bool wasDown = vfs.m_down;
      const bool holds = vfs.powerHolds(false);
      // The write that the power fails in may still reach the disk, in part.
      FileState* state = vfs.stateOf(handle);
      if (state && !wasDown) {
        Operation op;
        op.offset = offset;
        op.data.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(n));
        state->pending.push_back(std::move(op));
      }
      if (!holds) return SQLITE_IOERR_WRITE;
    }
    return handle.real->pMethods->xWrite(handle.real, bytes, n, offset);
  }

  static int truncate(sqlite3_file* f, sqlite3_int64 size) {
    File& handle = file(f);
    PowerCutVfs& vfs = *handle.vfs;
    {
      std::lock_guard<std::mutex> lock(vfs.m_mutex);
      if (!vfs.powerHolds(false)) return SQLITE_IOERR_TRUNCATE;
      if (FileState* state = vfs.stateOf(handle)) {
        Operation op;
        op.truncate = true;
        op.offset = size;
        state->pending.push_back(std::move(op));
      }
    }
    return handle.real->pMethods->xTruncate(handle.real, size);
  }

  static int sync(sqlite3_file* f, int /*flags*/) {
    File& handle = file(f);
    PowerCutVfs& vfs = *handle.vfs;
    std::lock_guard<std::mutex> lock(vfs.m_mutex);
    if (!vfs.powerHolds(true)) return SQLITE_IOERR_FSYNC;
    if (FileState* state = vfs.stateOf(handle)) {
      for (const Operation& op : state->pending) {
        if (op.truncate) {
          state->synced.resize(static_cast<std::size_t>(op.offset));
        } else {
          place(state->synced, op.offset, op.data.data(), op.data.size());
        }
      }
      state->pending.clear();
    }
    ++vfs.m_syncs;
    return SQLITE_OK;
  }

  static int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    File& handle = file(f);
    {
      std::lock_guard<std::mutex> lock(handle.vfs->m_mutex);
      if (handle.vfs->m_down) return SQLITE_IOERR_FSTAT;
    }
    return handle.real->pMethods->xFileSize(handle.real, size);
  }

  static int fileControl(sqlite3_file* f, int op, void* argument) {
    File& handle = file(f);
    if (op == SQLITE_FCNTL_PRAGMA) {
      char** words = static_cast<char**>(argument);
      std::lock_guard<std::mutex> lock(handle.vfs->m_mutex);
      if (handle.vfs->m_keepDefaultSynchronous && words[1] && words[2] &&
          sqlite3_stricmp(words[1], "synchronous") == 0) {
        ++handle.vfs->m_pragmasAnswered;
        words[0] = nullptr;
        return SQLITE_OK;
      }
    }
    return handle.real->pMethods->xFileControl(handle.real, op, argument);
  }

  // The recorded state of a file, or null for an untracked one. A file
  // deleted and made again gets a fresh state.
  FileState* stateOf(File& handle) {
    if (handle.path.empty()) return nullptr;
    auto found = m_files.find(handle.path);
    if (found == m_files.end()) {
      found = m_files.emplace(handle.path, FileState()).first;
    }
    handle.state = &found->second;
    return handle.state;
  }

  sqlite3_vfs* m_base;
  sqlite3_vfs m_vfs;
  sqlite3_io_methods m_methods;
  mutable std::mutex m_mutex;
  std::map<std::string, FileState> m_files;
  Arm m_arm = Arm::kNone;
  long m_countdown = 0;
  bool m_syncSeen = false;
  bool m_down = false;
  bool m_keepDefaultSynchronous = false;
  long m_syncs = 0;
  long m_pragmasAnswered = 0;
};

}  // namespace testing
}  // namespace CorvantSpace

#endif  // CORVANT_TESTS_FAULTS_POWERCUTVFS_H
